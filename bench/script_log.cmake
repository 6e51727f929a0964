# Measured with the temporary program folder of the tests, as the interpreter's other benchmarks.
include(${CMAKE_CURRENT_LIST_DIR}/script.cmake)
