# halto - cross build for Debian's mips64el: 64-bit little-endian MIPS.
include("${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake")
