find_package(Qt6 COMPONENTS Test REQUIRED)
target_link_libraries(${target} PRIVATE quarnel_app Qt6::Widgets Qt6::Test)
# The program folder's lay-out runs the build's own script and rule, with the build's generator: a
# small project configured and built three times, which a loaded machine may take minutes over.
set(test_timeout 900)
target_compile_definitions(${target} PRIVATE QUARNEL_CMAKE_COMMAND="${CMAKE_COMMAND}"
                                              QUARNEL_CMAKE_GENERATOR="${CMAKE_GENERATOR}")
