# halto - cross build for Debian's riscv64: 64-bit RISC-V.
include("${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake")
