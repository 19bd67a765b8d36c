# halto - cross build for Debian's mips64el: 64-bit little-endian MIPS.
set(halto_debian_arch mips64el)
set(halto_cross_triplet mips64el-linux-gnuabi64)
set(CMAKE_SYSTEM_PROCESSOR mips64)
set(CMAKE_LIBRARY_ARCHITECTURE mips64el-linux-gnuabi64)
include("${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake")
