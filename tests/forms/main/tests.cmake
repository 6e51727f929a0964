find_package(Qt6 COMPONENTS Test REQUIRED)
target_link_libraries(${target} PRIVATE quarnel_app quarnel_forms Qt6::Widgets Qt6::Test)
# The help files of the program folder are the ones the build ships.
add_dependencies(${target} quarnel_assets)
# Its desktop tests ask GIO what it has seen of their private desktop.
target_link_libraries(${target} PRIVATE quarnel_test_desktop)
