# The main window against the outstation simulator, as the window benchmarks build it, on an X
# display whose keys the benchmark presses through the display's own protocol.
include(${CMAKE_CURRENT_LIST_DIR}/gui.cmake)
find_path(QUARNEL_XCB_INCLUDE xcb/xcb.h)
find_library(QUARNEL_XCB_LIBRARY xcb)
if(QUARNEL_XCB_INCLUDE AND QUARNEL_XCB_LIBRARY)
  target_include_directories(${target} PRIVATE ${QUARNEL_XCB_INCLUDE})
  target_link_libraries(${target} PRIVATE ${QUARNEL_XCB_LIBRARY})
else()
  set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL TRUE)
endif()
