target_link_libraries(${target} PRIVATE quarnel_app quarnel_forms Qt6::Widgets)
