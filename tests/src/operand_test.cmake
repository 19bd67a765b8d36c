# halto - the operand table, a plain program linked like halto (support/plain_check.h): the
# same in this tree and in a build with another C library (host_tests.cmake), which runs it
# against that C library's conversion. Included by the tests' list file, whose folder it
# belongs to, after probes/probes.cmake.
add_executable(operand_test src/operand_test.cpp)
target_link_libraries(operand_test PRIVATE halto_command plain_check halto_product_flags)
halto_link_with_c_driver(operand_test)
