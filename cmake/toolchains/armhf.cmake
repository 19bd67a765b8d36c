# halto - cross build for Debian's armhf: 32-bit ARM with hardware floating point.
set(halto_debian_arch armhf)
set(halto_cross_triplet arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
include("${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake")
