# The event viewer on the offscreen platform.
if(TARGET quarnel_forms)
  target_link_libraries(${target} PRIVATE quarnel_forms Qt6::Widgets)
else()
  set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL TRUE)
endif()
