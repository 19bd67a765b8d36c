# halto - a build with one of Debian's cross compilers, for the architecture that names the
# toolchain file including this one (cmake/toolchains/ARCH.cmake, ARCH as Debian names it).
# The compilers know their target's C library (under /usr/TRIPLET); the programs the build
# and the tests run (msgfmt, localedef, readelf, the shells) are the build machine's own.

# One architecture a line: Debian's name, the GNU triplet that names its compilers, the
# processor as the target's `uname -m` names it, the folder of its libraries in Debian
# (multiarch). tests/cross.sh takes the triplets from here too.
set(halto_debian_architectures [[
i386     i686-linux-gnu          i686     i386-linux-gnu
armhf    arm-linux-gnueabihf     armv7l   arm-linux-gnueabihf
armel    arm-linux-gnueabi       armv5tel arm-linux-gnueabi
arm64    aarch64-linux-gnu       aarch64  aarch64-linux-gnu
ppc64el  powerpc64le-linux-gnu   ppc64le  powerpc64le-linux-gnu
s390x    s390x-linux-gnu         s390x    s390x-linux-gnu
mips64el mips64el-linux-gnuabi64 mips64   mips64el-linux-gnuabi64
riscv64  riscv64-linux-gnu       riscv64  riscv64-linux-gnu
]])

get_filename_component(halto_debian_arch "${CMAKE_PARENT_LIST_FILE}" NAME_WE)
string(REGEX MATCH "\n${halto_debian_arch} +([^ ]+) +([^ ]+) +([^ \n]+)" halto_row
  "\n${halto_debian_architectures}")
if(NOT halto_row)
  message(FATAL_ERROR "${CMAKE_PARENT_LIST_FILE}: no architecture ${halto_debian_arch} "
    "in the table of ${CMAKE_CURRENT_LIST_FILE}")
endif()
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${CMAKE_MATCH_1}-gcc)
set(CMAKE_CXX_COMPILER ${CMAKE_MATCH_1}-g++)
set(CMAKE_SYSTEM_PROCESSOR ${CMAKE_MATCH_2})
set(CMAKE_LIBRARY_ARCHITECTURE ${CMAKE_MATCH_3})
