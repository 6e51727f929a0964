# The status window: its plain tables, the window against the real site model, and its gallery
# (the sign pictures draw the aspects the build generates into the program folder).
find_package(Qt6 COMPONENTS Test REQUIRED)
target_link_libraries(${target} PRIVATE quarnel_forms quarnel_components Qt6::Widgets Qt6::Test)
add_dependencies(${target} quarnel_assets)
