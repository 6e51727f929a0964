# The Halvern binding is tested against the built library and against a stand-in library that lacks
# the unwrapping function; both must exist before the tests run.
add_library(halvern_missing_export SHARED ${CMAKE_CURRENT_LIST_DIR}/halvern_missing_export.c)
set_target_properties(halvern_missing_export PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_dependencies(${target} halvern halvern_missing_export)
target_compile_definitions(${target} PRIVATE
  HALVERN_MISSING_EXPORT_LIBRARY="$<TARGET_FILE:halvern_missing_export>")
