# halto - cross build for Debian's s390x: 64-bit big-endian IBM Z.
set(halto_debian_arch s390x)
set(halto_cross_triplet s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_LIBRARY_ARCHITECTURE s390x-linux-gnu)
include("${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake")
