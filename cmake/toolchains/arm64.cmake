# halto - cross build for Debian's arm64: 64-bit ARM.
include("${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake")
