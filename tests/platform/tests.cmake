# The dynamic-loading test opens the built Halvern library.
add_dependencies(${target} halvern)
