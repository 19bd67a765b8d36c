# halto - cross build for Debian's armhf: 32-bit ARM with hardware floating point.
include("${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake")
