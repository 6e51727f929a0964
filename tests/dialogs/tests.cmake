find_package(Qt6 COMPONENTS Test REQUIRED)
target_link_libraries(${target} PRIVATE quarnel_forms Qt6::Widgets Qt6::Test)
add_dependencies(${target} quarnel_assets)
