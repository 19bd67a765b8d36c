# halto - cross build for Debian's ppc64el: 64-bit little-endian POWER.
include("${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake")
