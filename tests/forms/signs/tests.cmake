find_package(Qt6 COMPONENTS Test REQUIRED)
target_link_libraries(${target} PRIVATE quarnel_forms Qt6::Widgets Qt6::Test)
# The dialogs draw the aspects, pictograms and characters the build generates into the program folder.
add_dependencies(${target} quarnel_assets)
