# halto - cross build for Debian's ppc64el: 64-bit little-endian POWER.
set(halto_debian_arch ppc64el)
set(halto_cross_triplet powerpc64le-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(CMAKE_LIBRARY_ARCHITECTURE powerpc64le-linux-gnu)
include("${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake")
