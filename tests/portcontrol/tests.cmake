# Pellvane's reading, value rules and writing against a fake sysfs tree, and its window.
find_package(Qt6 COMPONENTS Test REQUIRED)
target_link_libraries(${target} PRIVATE pellvane_window Qt6::Widgets Qt6::Test)
# The window's test checks that the program is laid in the program folder.
add_dependencies(${target} pellvane)
