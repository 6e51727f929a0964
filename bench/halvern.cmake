# Halvern's conversions through the built library; its MD5 engine (hidden inside the library) compiled
# in, and measured against the system's OpenSSL MD5 when that is installed.
target_link_libraries(${target} PRIVATE halvern)
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/encapsulation/MD5Engine.cpp)
find_package(OpenSSL QUIET COMPONENTS Crypto)
if(OpenSSL_FOUND)
  target_link_libraries(${target} PRIVATE OpenSSL::Crypto)
  target_compile_definitions(${target} PRIVATE QUARNEL_BENCH_OPENSSL=1)
endif()
