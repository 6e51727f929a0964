# The sign pictures draw with Qt (QTest drives the mouse); the generated pictures and fonts come
# from the program folder.
find_package(Qt6 COMPONENTS Test REQUIRED)
target_link_libraries(${target} PRIVATE quarnel_components Qt6::Test)
add_dependencies(${target} quarnel_assets)
