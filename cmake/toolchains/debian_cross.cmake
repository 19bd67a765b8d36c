# halto - what the toolchain files of this folder share: a build with one of Debian's cross
# compilers, named after the GNU triplet that the including file sets in halto_cross_triplet,
# beside the target's name in Debian, halto_debian_arch, which the Debian package takes.
# The compilers know their target's C library (under /usr/TRIPLET); the programs the build
# and the tests run (msgfmt, localedef, readelf, the shells) are the build machine's own.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${halto_cross_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${halto_cross_triplet}-g++)
