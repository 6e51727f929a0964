# The main window on the offscreen platform, linked as the window benchmarks of gui.cmake are.
include(${CMAKE_CURRENT_LIST_DIR}/gui.cmake)
