# The digest engine is hidden inside libhalvern.so, so its tests compile it in; the conversion
# functions are called through the built library itself.
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/encapsulation/MD5Engine.cpp)
target_link_libraries(${target} PRIVATE halvern ${CMAKE_DL_LIBS})
