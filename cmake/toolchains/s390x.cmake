# halto - cross build for Debian's s390x: 64-bit big-endian IBM Z.
include("${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake")
