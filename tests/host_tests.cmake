# halto - the tests of a build with another C library than the machine's (HALTO_C_LIBRARY, set
# by its toolchain file). Here: the programs the command tests start, built with that C library,
# and the plain test programs (the exit-time check's contracts, the operand table). The
# GoogleTest programs, which need the machine's C++ library, are configured as a tree of their
# own in host/, built for the machine, and run this tree's programs
# (tests/command_under_test.cmake); their tests join this tree's test list.
include(ExternalProject)

include(probes/probes.cmake)
add_test(NAME ${HALTO_C_LIBRARY}.ExitCheckPortable COMMAND exit_check_portable_test)
add_test(NAME ${HALTO_C_LIBRARY}.Operand COMMAND operand_test)
add_test(NAME ${HALTO_C_LIBRARY}.binary_links_only_its_c_library
  COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/scripts/check_c_library.sh" "$<TARGET_FILE:halto>"
    "${HALTO_C_LIBRARY}" "$<IF:$<BOOL:${HALTO_STATIC}>,static,dynamic>")
set_tests_properties(${HALTO_C_LIBRARY}.ExitCheckPortable ${HALTO_C_LIBRARY}.Operand
  ${HALTO_C_LIBRARY}.binary_links_only_its_c_library PROPERTIES LABELS ${HALTO_C_LIBRARY})

set(HALTO_HOST_C_COMPILER gcc CACHE STRING "The C compiler of the host test programs")
set(HALTO_HOST_CXX_COMPILER g++ CACHE STRING "The C++ compiler of the host test programs")
set(host_tree "${CMAKE_CURRENT_BINARY_DIR}/host")
ExternalProject_Add(host_tests
  SOURCE_DIR "${PROJECT_SOURCE_DIR}"
  BINARY_DIR "${host_tree}"
  CMAKE_ARGS
    "-DCMAKE_C_COMPILER=${HALTO_HOST_C_COMPILER}"
    "-DCMAKE_CXX_COMPILER=${HALTO_HOST_CXX_COMPILER}"
    "-DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}"
    -DBUILD_TESTING=ON
    "-DHALTO_WERROR=${HALTO_WERROR}"
    "-DHALTO_TEST_LOCALES=${HALTO_TEST_LOCALES}"
    "-DHALTO_LOCALE_DIR=${host_tree}/locale"
    "-DHALTO_COMMAND_UNDER_TEST=${CMAKE_BINARY_DIR}"
    "-DHALTO_COMMAND_C_LIBRARY=${HALTO_C_LIBRARY}"
    "-DHALTO_COMMAND_LOCALE_DIR=${HALTO_LOCALE_DIR}"
    "-DHALTO_COMMAND_STATIC=${HALTO_STATIC}"
  BUILD_COMMAND "${CMAKE_COMMAND}" --build "${host_tree}" --target command_under_test
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  DEPENDS halto halto_sleep_probe close_stdout_probe translations test_locales)
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${host_tree}/tests/CTestTestfile.cmake")
