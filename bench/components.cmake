# The sign pictures draw with Qt on the offscreen platform; their data files come from the
# program folder.
if(TARGET quarnel_components AND TARGET quarnel_test_support)
  target_link_libraries(${target} PRIVATE quarnel_components quarnel_test_support)
  add_dependencies(${target} quarnel_mimic_assets)
  # The program's main ends the application inside main (support/QtBenchMain.cpp).
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support/QtBenchMain.cpp)
else()
  set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL TRUE)
endif()
