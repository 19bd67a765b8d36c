# halto - builds with musl, the C library of small container images, in place of the system's:
# gcc and g++ take musl's headers, start files and libc from the specs file of Debian's
# musl-tools. The product needs no C++ library, so g++ builds it the same way. The test programs
# that need GoogleTest, and with it the system's C++ library, are built for the machine's own C
# library in a folder of their own (tests/CMakeLists.txt) and run this build's programs.
set(HALTO_MUSL_SPECS "/usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-musl/musl-gcc.specs"
  CACHE FILEPATH "The specs file that points gcc at musl")
if(NOT EXISTS "${HALTO_MUSL_SPECS}")
  message(FATAL_ERROR "${HALTO_MUSL_SPECS} is missing; tests/setup.sh musl installs musl-tools")
endif()
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT "-specs=${HALTO_MUSL_SPECS}")
set(CMAKE_CXX_FLAGS_INIT "-specs=${HALTO_MUSL_SPECS}")
set(HALTO_C_LIBRARY musl)
