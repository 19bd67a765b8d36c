# halto - a build with one of Debian's cross compilers, for the architecture HALTO_DEBIAN_ARCH
# names as Debian does: cmake --toolchain cmake/toolchains/debian_cross.cmake
# -DHALTO_DEBIAN_ARCH=armhf. The compilers know their target's C library (under /usr/TRIPLET);
# the programs the build and the tests run (msgfmt, localedef, readelf, the shells) are the
# build machine's own.

# One architecture a line, the one table of them (tests/cross.sh reads it too): Debian's name,
# the GNU triplet that names its compilers, the processor as the target's `uname -m` names it,
# the folder of its libraries in Debian (multiarch); then for tests/cross.sh, qemu's name for it
# ("-": it runs on amd64 natively), its byte order, and the Debian release whose archive has
# its run-time libraries for qemu ("-": the one the machine's apt sources name; Debian 12 has a
# riscv64 cross compiler but no riscv64 archive, so riscv64's libraries are Debian 13's, newer
# than the compiler's own, which programs built against the older ones run on). amd64 is the
# build machine's own. i386 is 32-bit x86, whose doubles are computed by the x87 unit; armhf
# and armel are 32-bit ARM with floating point in hardware and in software; ppc64el and
# mips64el are little-endian, s390x (IBM Z) big-endian.
set(halto_debian_architectures [[
amd64    x86_64-linux-gnu        x86_64   x86_64-linux-gnu        -        little-endian -
i386     i686-linux-gnu          i686     i386-linux-gnu          -        little-endian -
armhf    arm-linux-gnueabihf     armv7l   arm-linux-gnueabihf     arm      little-endian -
armel    arm-linux-gnueabi       armv5tel arm-linux-gnueabi       arm      little-endian -
arm64    aarch64-linux-gnu       aarch64  aarch64-linux-gnu       aarch64  little-endian -
ppc64el  powerpc64le-linux-gnu   ppc64le  powerpc64le-linux-gnu   ppc64le  little-endian -
s390x    s390x-linux-gnu         s390x    s390x-linux-gnu         s390x    big-endian    -
mips64el mips64el-linux-gnuabi64 mips64   mips64el-linux-gnuabi64 mips64el little-endian -
riscv64  riscv64-linux-gnu       riscv64  riscv64-linux-gnu       riscv64  little-endian trixie
]])

string(STRIP "${halto_debian_architectures}" halto_rows)
string(REPLACE "\n" ";" halto_rows "${halto_rows}")
set(halto_known "")
set(halto_row "")
foreach(halto_line IN LISTS halto_rows)
  string(REGEX REPLACE " +" ";" halto_fields "${halto_line}")
  list(GET halto_fields 0 halto_name)
  list(APPEND halto_known "${halto_name}")
  if(halto_name STREQUAL "${HALTO_DEBIAN_ARCH}")
    set(halto_row "${halto_fields}")
  endif()
endforeach()
if(NOT halto_row)
  list(JOIN halto_known " " halto_known)
  if("${HALTO_DEBIAN_ARCH}" STREQUAL "")
    set(halto_wrong "HALTO_DEBIAN_ARCH is not set (-DHALTO_DEBIAN_ARCH=ARCH)")
  else()
    set(halto_wrong "unknown architecture HALTO_DEBIAN_ARCH=${HALTO_DEBIAN_ARCH}")
  endif()
  # A message that starts with a space is printed as it is, on one line.
  message(FATAL_ERROR " ${halto_wrong}; the known architectures: ${halto_known}")
endif()
list(GET halto_row 1 halto_triplet)
list(GET halto_row 2 CMAKE_SYSTEM_PROCESSOR)
list(GET halto_row 3 CMAKE_LIBRARY_ARCHITECTURE)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${halto_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${halto_triplet}-g++)
# CMake reads this file again in each of its test projects (try_compile), which are given the
# architecture through this list.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES HALTO_DEBIAN_ARCH)
list(REMOVE_DUPLICATES CMAKE_TRY_COMPILE_PLATFORM_VARIABLES)
