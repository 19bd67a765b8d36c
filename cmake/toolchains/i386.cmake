# halto - cross build for Debian's i386: 32-bit x86, whose doubles are computed by the x87 unit.
include("${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake")
