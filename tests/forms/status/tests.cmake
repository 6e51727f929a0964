# The status and statistics windows: the status window's plain tables, the window against the real
# site model, its gallery, and the statistics window as the main window drives it (the sign pictures
# draw the aspects the build generates into the program folder).
find_package(Qt6 COMPONENTS Test REQUIRED)
target_link_libraries(${target} PRIVATE quarnel_app quarnel_forms quarnel_components Qt6::Widgets Qt6::Test)
add_dependencies(${target} quarnel_assets)
