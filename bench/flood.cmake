# The main window on the offscreen platform against the outstation simulator, as the window
# benchmarks build it.
include(${CMAKE_CURRENT_LIST_DIR}/gui.cmake)
