# Pellvane's reading, value rules and writing against a fake sysfs tree, and its window.
target_link_libraries(${target} PRIVATE pellvane_window Qt6::Widgets)
# The window's test checks that the program is laid in the program folder.
add_dependencies(${target} pellvane)
