# halto - cross build for Debian's i386: 32-bit x86, whose doubles are computed by the x87 unit.
set(halto_debian_arch i386)
set(halto_cross_triplet i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
include("${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake")
