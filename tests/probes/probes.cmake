# halto - the programs the tests build from the product's code to start in a child, and the
# plain test programs linked like halto: the same in this tree and in a build with another C
# library (tests/CMakeLists.txt), which runs them against that C library. Included by the tests'
# list file, whose folder they belong to.

# The command again, with nanosleep replaced by a recorder: a test tool, never installed.
add_executable(halto_sleep_probe "${PROJECT_SOURCE_DIR}/src/main.cpp" probes/nanosleep_probe.cpp)
target_link_libraries(halto_sleep_probe PRIVATE halto_command halto_product_flags)
halto_link_with_c_driver(halto_sleep_probe)

# Links the exit-time check like halto does, to drive the settings that halto never changes.
add_executable(close_stdout_probe probes/close_stdout_probe.cpp)
target_link_libraries(close_stdout_probe PRIVATE halto_lib halto_product_flags)
halto_link_with_c_driver(close_stdout_probe)

# Reads the locale with its set-up put off as halto puts it off, before any translated text.
add_executable(deferred_locale_probe probes/deferred_locale_probe.cpp)
target_link_libraries(deferred_locale_probe PRIVATE halto_lib halto_product_flags)
halto_link_with_c_driver(deferred_locale_probe)

# The exit-time check's and the stream wrappers' contracts, and the error reporter's, through
# the public stream functions alone, in a plain program linked like halto.
add_library(plain_check STATIC support/plain_check.cpp)
target_include_directories(plain_check PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/support")
target_link_libraries(plain_check PRIVATE halto_product_flags)
add_executable(exit_check_portable_test lib/streams/exit_check_portable_test.cpp)
target_link_libraries(exit_check_portable_test PRIVATE halto_lib plain_check halto_product_flags)
halto_link_with_c_driver(exit_check_portable_test)

# The operand table, through the command's own conversion, in a plain program linked like halto.
add_executable(operand_test src/operand_test.cpp)
target_link_libraries(operand_test PRIVATE halto_command plain_check halto_product_flags)
halto_link_with_c_driver(operand_test)
