# halto - the command tests, those that run the programs built from the product's code: one list
# for the two trees that build them. The tests' own tree runs them against its programs. The
# host tree of a build with another C library (tests/CMakeLists.txt) builds them for the
# machine and runs them against that build's programs; there each test is named and labelled
# after that C library, and the target command_under_test builds them all.
if(HALTO_COMMAND_UNDER_TEST)
  set(sleep_probe "${HALTO_COMMAND_UNDER_TEST}/tests/halto_sleep_probe")
  set(close_stdout_probe "${HALTO_COMMAND_UNDER_TEST}/tests/close_stdout_probe")
  set(deferred_locale_probe "${HALTO_COMMAND_UNDER_TEST}/tests/deferred_locale_probe")
  add_custom_target(command_under_test)
  # halto_add_command_test(NAME SOURCES... [NO_MEMCHECK FILTER]): as halto_add_test, every case
  # included, since valgrind never runs here.
  function(halto_add_command_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "NO_MEMCHECK" "")
    add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE halto_lib test_support GTest::gtest_main)
    add_dependencies(${name} test_locales)
    add_dependencies(command_under_test ${name})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 TEST_PREFIX "${HALTO_COMMAND_C_LIBRARY}."
      PROPERTIES LABELS ${HALTO_COMMAND_C_LIBRARY})
  endfunction()
else()
  set(sleep_probe "$<TARGET_FILE:halto_sleep_probe>")
  set(close_stdout_probe "$<TARGET_FILE:close_stdout_probe>")
  set(deferred_locale_probe "$<TARGET_FILE:deferred_locale_probe>")
  function(halto_add_command_test name)
    halto_add_test(${ARGV})
    add_dependencies(${name} halto_sleep_probe close_stdout_probe deferred_locale_probe
      translations)
  endfunction()
endif()

# The two that bound how long a wait takes: valgrind's slowness breaks those bounds.
halto_add_command_test(command_test command/halto_test.cpp
  NO_MEMCHECK Command.ZeroWaitsEndAtOnce:Command.WaitsForTheSumOfItsOperands)
target_compile_definitions(command_test PRIVATE HALTO_SLEEP_PROBE="${sleep_probe}")
# The two that start halto with a standard descriptor closed: valgrind keeps a descriptor of
# its own there.
halto_add_command_test(exit_check_test command/exit_check_test.cpp
  NO_MEMCHECK ExitCheck.HaltoReportsLostOutput:ExitCheck.StandardErrorChecked)
target_compile_definitions(exit_check_test PRIVATE CLOSE_STDOUT_PROBE="${close_stdout_probe}")
halto_add_command_test(translation_test command/translation_test.cpp)
halto_add_command_test(hostile_test command/hostile_test.cpp)
target_compile_definitions(hostile_test PRIVATE HALTO_SLEEP_PROBE="${sleep_probe}")
# The one that bounds how soon a continued wait ends: valgrind's slowness breaks that bound.
halto_add_command_test(signals_test command/signals_test.cpp
  NO_MEMCHECK Signals.TimeSpentStoppedCountsAsWaited)
# The rejected operand quoted in the command's diagnostic.
halto_add_command_test(quoted_operand_test command/quoted_operand_test.cpp)
# The locale read by the quoting module before any translated text, in a probe that starts as
# the command does.
halto_add_command_test(messages_test lib/program/messages_test.cpp)
target_compile_definitions(messages_test PRIVATE DEFERRED_LOCALE_PROBE="${deferred_locale_probe}")
# A static binary of another C library, alone in an empty root.
if(HALTO_COMMAND_STATIC)
  halto_add_command_test(empty_root_test command/empty_root_test.cpp)
  target_compile_definitions(empty_root_test PRIVATE
    HALTO_LOCALE_DIR="${HALTO_COMMAND_LOCALE_DIR}")
endif()
