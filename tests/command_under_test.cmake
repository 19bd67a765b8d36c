# halto - the command tests, those that run the programs built from the product's code, built
# for the machine and run against the programs of another tree, built with another C library
# (tests/host_tests.cmake). Each carries the label of that C library. The target
# command_under_test builds them all.
add_custom_target(command_under_test)
function(halto_add_command_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FILTER" "")
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE halto_lib test_support GTest::gtest_main)
  add_dependencies(${name} test_locales)
  add_dependencies(command_under_test ${name})
  if(NOT arg_FILTER)
    set(arg_FILTER "*")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 TEST_FILTER "${arg_FILTER}"
    TEST_PREFIX "${HALTO_COMMAND_C_LIBRARY}." PROPERTIES LABELS ${HALTO_COMMAND_C_LIBRARY})
endfunction()

halto_add_command_test(command_test command/halto_test.cpp)
target_compile_definitions(command_test PRIVATE
  HALTO_SLEEP_PROBE="${HALTO_COMMAND_UNDER_TEST}/tests/halto_sleep_probe"
  HALTO_LOCALE_DIR="${HALTO_COMMAND_LOCALE_DIR}")
halto_add_command_test(exit_check_test command/exit_check_test.cpp)
target_compile_definitions(exit_check_test PRIVATE
  CLOSE_STDOUT_PROBE="${HALTO_COMMAND_UNDER_TEST}/tests/close_stdout_probe")
halto_add_command_test(translation_test command/translation_test.cpp)
halto_add_command_test(hostile_test command/hostile_test.cpp)
target_compile_definitions(hostile_test PRIVATE
  HALTO_SLEEP_PROBE="${HALTO_COMMAND_UNDER_TEST}/tests/halto_sleep_probe")
halto_add_command_test(signals_test command/signals_test.cpp)
halto_add_command_test(quoted_operand_test command/quoted_operand_test.cpp)
if(HALTO_COMMAND_STATIC)
  halto_add_command_test(empty_root_test command/empty_root_test.cpp)
  target_compile_definitions(empty_root_test PRIVATE
    HALTO_LOCALE_DIR="${HALTO_COMMAND_LOCALE_DIR}")
endif()
