# The event viewer on the offscreen platform.
if(TARGET quarnel_forms AND TARGET quarnel_test_support)
  target_link_libraries(${target} PRIVATE quarnel_forms Qt6::Widgets quarnel_test_support)
  # The program's main ends the application inside main (support/QtBenchMain.cpp).
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support/QtBenchMain.cpp)
else()
  set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL TRUE)
endif()
