find_package(Qt6 COMPONENTS Test REQUIRED)
target_link_libraries(${target} PRIVATE quarnel_forms Qt6::Widgets Qt6::Test)
# The MS4 dialogs draw the aspects and pictograms the build generates into the program folder.
add_dependencies(${target} quarnel_assets)
