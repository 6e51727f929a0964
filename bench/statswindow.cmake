# The statistics window needs what the window benchmarks need.
include(${CMAKE_CURRENT_SOURCE_DIR}/gui.cmake)
