# halto - cross build for Debian's armel: 32-bit ARM with floating point in software.
set(halto_debian_arch armel)
set(halto_cross_triplet arm-linux-gnueabi)
set(CMAKE_SYSTEM_PROCESSOR armv5tel)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabi)
include("${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake")
