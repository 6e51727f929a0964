# The replayer's benchmarks use the test support library, as the serial ones do.
include(${CMAKE_CURRENT_LIST_DIR}/serial.cmake)
