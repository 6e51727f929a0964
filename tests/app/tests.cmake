find_package(Qt6 COMPONENTS Test REQUIRED)
target_link_libraries(${target} PRIVATE quarnel_app Qt6::Widgets Qt6::Test)
# The program folder's lay-out runs the build's own script and rule, with the build's generator: a
# small project configured and built three times, which a loaded machine may take minutes over.
set(test_timeout 900)
target_compile_definitions(${target} PRIVATE QUARNEL_CMAKE_COMMAND="${CMAKE_COMMAND}"
                                              QUARNEL_CMAKE_GENERATOR="${CMAKE_GENERATOR}")
# The program itself, for the tests of its end on a signal: started in a process of its own.
add_executable(program_for_end_tests ${PROJECT_SOURCE_DIR}/tests/support/qt/ProgramForEndTests.cpp)
target_link_libraries(program_for_end_tests PRIVATE quarnel_app)
set_target_properties(program_for_end_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_dependencies(${target} program_for_end_tests halvern quarnel_assets)
target_compile_definitions(${target} PRIVATE PROGRAM_FOR_END_TESTS="$<TARGET_FILE:program_for_end_tests>")
