# The windows: start-up, mode switches against the outstation simulator, notification latency.
if(TARGET quarnel_app AND TARGET quarnel_test_support)
  find_package(Qt6 COMPONENTS Test REQUIRED)
  target_link_libraries(${target} PRIVATE quarnel_app quarnel_forms quarnel_test_support Qt6::Widgets Qt6::Test)
  target_compile_definitions(${target} PRIVATE QUARNEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # The program's main ends the application inside main (support/QtBenchMain.cpp).
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support/QtBenchMain.cpp)
else()
  set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL TRUE)
endif()
