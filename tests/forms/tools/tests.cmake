find_package(Qt6 COMPONENTS Test REQUIRED)
target_link_libraries(${target} PRIVATE quarnel_forms Qt6::Widgets Qt6::Test)
# The program folder the build lays out (catalogue, character map, pictures) is made before the
# windows are tested.
add_dependencies(${target} quarnel_assets)
# Its desktop tests ask GIO what it has seen of their private desktop.
target_link_libraries(${target} PRIVATE quarnel_test_desktop)
