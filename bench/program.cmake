# The built program in its own process on an X display, beside an empty Qt Widgets program (the
# floor), watched through the display's own protocol; in IP mode its broadcasts are heard on loopback.
find_path(QUARNEL_XCB_INCLUDE xcb/xcb.h)
find_library(QUARNEL_XCB_LIBRARY xcb)
if(TARGET quarnel AND TARGET quarnel_test_support AND QUARNEL_XCB_INCLUDE AND QUARNEL_XCB_LIBRARY)
  add_executable(bench_empty_window ${CMAKE_CURRENT_LIST_DIR}/support/EmptyWindow.cpp)
  target_link_libraries(bench_empty_window PRIVATE Qt6::Widgets)
  set_target_properties(bench_empty_window PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/floor)
  target_include_directories(${target} PRIVATE ${QUARNEL_XCB_INCLUDE} ${PROJECT_SOURCE_DIR}/tests)
  # The broadcasts' group is heard with the tests' multicast listener.
  target_link_libraries(${target} PRIVATE ${QUARNEL_XCB_LIBRARY} quarnel_test_support)
  target_compile_definitions(${target} PRIVATE QUARNEL_FLOOR_DIR="${CMAKE_CURRENT_BINARY_DIR}/floor")
  add_dependencies(${target} quarnel bench_empty_window)
else()
  set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL TRUE)
endif()
