# The sign pictures draw with Qt; the generated pictures and fonts come from the program folder.
target_link_libraries(${target} PRIVATE quarnel_components)
add_dependencies(${target} quarnel_assets)
