# halto - cross build for Debian's armel: 32-bit ARM with floating point in software.
include("${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake")
