#!/bin/sh
# Builds halto and its tests for Debian's release architectures with Debian's cross compilers
# and Debian's default flags for each (dpkg-buildflags), warnings as errors, and runs the whole
# suite: natively on amd64 and i386, under qemu-user through binfmt_misc on the others.
# Usage: tests/cross.sh TARGET...|all
#   TARGET: amd64 i386 armhf armel arm64 ppc64el s390x mips64el, or i386-time64, armhf-time64,
#   armel-time64: a 32-bit one built with -D_TIME_BITS=64 -D_FILE_OFFSET_BITS=64.
#   all: the eight architectures and the three time64 builds.
# As root it installs what is missing first (the cross compilers, qemu-user-static, the 32-bit
# x86 libraries, the sources of GoogleTest, and through tests/setup.sh the programs the tests
# run), mounts binfmt_misc and enables qemu there, and gives qemu each target's C library: the
# Debian's own libc6:ARCH package (with libstdc++6 and libgcc-s1), unpacked into
# /etc/qemu-binfmt/NAME, where Debian's qemu looks for a target's loader and libraries
# whatever the environment.
# Each target builds in build/cross-TARGET, its test log in build/cross-TARGET/tests.log;
# the test locales are cached in build/cross-locales-ORDER, by the target's byte order.
# Exits 1 when any target failed to build or failed a test, after a line on each target.
set -eu
cd "$(dirname "$0")/.."
source_dir=$(pwd)
export DEBIAN_FRONTEND=noninteractive

all="amd64 i386 armhf armel arm64 ppc64el s390x mips64el i386-time64 armhf-time64 armel-time64"
[ $# -gt 0 ] || { echo "usage: $0 TARGET...|all   TARGET: ${all}" >&2; exit 2; }
[ "$*" = all ] && set -- $all

# One architecture a line: NAME, GNU triplet of its compilers, qemu's name for it ("-" where
# it runs natively), its byte order.
architectures='
amd64    x86_64-linux-gnu         -        little-endian
i386     i686-linux-gnu           -        little-endian
armhf    arm-linux-gnueabihf      arm      little-endian
armel    arm-linux-gnueabi        arm      little-endian
arm64    aarch64-linux-gnu        aarch64  little-endian
ppc64el  powerpc64le-linux-gnu    ppc64le  little-endian
s390x    s390x-linux-gnu          s390x    big-endian
mips64el mips64el-linux-gnuabi64  mips64el little-endian
'
field() {  # ARCH COLUMN
  printf '%s\n' "$architectures" | awk -v arch="$1" -v column="$2" '$1 == arch { print $column }'
}

for target; do
  arch=${target%-time64}
  if [ -z "$(field "$arch" 1)" ] ||
     { [ "$arch" != "$target" ] && case $arch in i386 | armhf | armel) false ;; esac; }; then
    echo "cross: no target $target; the targets: $all" >&2
    exit 2
  fi
done

# --- what the targets need on this machine ----------------------------------------------------
installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}
packages="dpkg-dev googletest"
for target; do
  arch=${target%-time64}
  triplet=$(field "$arch" 2)
  case $arch in
    amd64) packages="$packages g++" ;;
    # The 32-bit x86 programs run on this kernel, with the build machine's 32-bit libraries.
    i386) packages="$packages g++-$triplet libc6-i386 lib32gcc-s1 lib32stdc++6" ;;
    *) packages="$packages g++-$triplet qemu-user-static binfmt-support" ;;
  esac
done
missing=""
for package in $packages; do
  installed "$package" || case " $missing " in *" $package "*) ;; *) missing="$missing $package" ;; esac
done
if [ -n "$missing" ]; then
  echo "cross: installing$missing"
  [ "$(id -u)" -eq 0 ] || { echo "cross: as root, run: apt-get install$missing" >&2; exit 1; }
  apt-get update
  # shellcheck disable=SC2086 # a list of package names
  apt-get install -y --no-install-recommends $missing
fi
tests/setup.sh

# --- qemu for the foreign ones ----------------------------------------------------------------
# The kernel hands a foreign program to qemu through binfmt_misc. Debian's qemu reads a target's
# files from /etc/qemu-binfmt/NAME first (its built-in prefix), so a test's child started with
# an emptied environment finds its loader and libraries too. Those are Debian's own packages of
# the target (the C library with its character-set converters, the C++ and GCC run times),
# fetched with a private copy of apt's package lists for the target, so that nothing is
# installed on this machine for another architecture, and unpacked there.
binfmt=/proc/sys/fs/binfmt_misc
apt_state=$source_dir/build/cross-apt
target_libraries() {  # ARCH
  name=$(field "$1" 3)
  prefix=/etc/qemu-binfmt/$name
  stamp=$prefix/.unpacked-$1
  [ -f "$stamp" ] && return 0
  set -- "$1" -o Dir::State::Lists="$apt_state/lists" -o Dir::Cache="$apt_state/cache" \
    -o APT::Architectures="$1" -o APT::Sandbox::User=root
  rm -rf "$apt_state/$1"
  mkdir -p "$apt_state/lists/partial" "$apt_state/cache/archives/partial" "$apt_state/$1"
  arch=$1
  shift
  apt-get "$@" update > "$apt_state/update.log" 2>&1 &&
    (cd "$apt_state/$arch" && apt-get "$@" download libc6:"$arch" libstdc++6:"$arch" \
      libgcc-s1:"$arch") > "$apt_state/download.log" 2>&1 ||
    { cat "$apt_state/update.log" "$apt_state/download.log" >&2; return 1; }
  mkdir -p "$prefix"
  for deb in "$apt_state/$arch"/*.deb; do
    dpkg-deb -x "$deb" "$prefix" || return 1
  done
  # A link to an absolute path would leave the prefix.
  find "$prefix" -type l | while read -r link; do
    case $(readlink "$link") in
      /*) ln -sfn "$prefix$(readlink "$link")" "$link" ;;
    esac
  done
  (cd "$apt_state/$arch" && ls) > "$stamp"
}
enable_qemu() {  # ARCH
  name=$(field "$1" 3)
  [ -e "$binfmt/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt" || {
    echo "cross: binfmt_misc cannot be mounted here: $1 programs cannot run" >&2
    return 1
  }
  [ -e "$binfmt/qemu-$name" ] && [ "$(head -n 1 "$binfmt/qemu-$name")" = enabled ] ||
    update-binfmts --enable "qemu-$name" || return 1
  target_libraries "$1"
}

# A program built for the target must run before anything else is tried.
check_runs() {  # ARCH FOLDER COMPILER
  printf 'int main(void) { return 0; }\n' > "$2/runs.c"
  "$3" -o "$2/runs" "$2/runs.c" && "$2/runs" || {
    echo "cross: a program built for $1 does not run on this machine" >&2
    return 1
  }
}

# --- one target -------------------------------------------------------------------------------
jobs=$(nproc)
# The first byte of the number 1 as a two-byte word of this machine.
case $(printf '\001\000' | od -An -tu2 | tr -d ' ') in
  1) host_order=little-endian ;;
  *) host_order=big-endian ;;
esac
# qemu writes a core file of an emulated program that aborts, as the death tests make some do.
ulimit -c 0
run_target() {  # TARGET
  target=$1 arch=${1%-time64}
  triplet=$(field "$arch" 2)
  build=$source_dir/build/cross-$target
  mkdir -p "$build"
  if [ "$arch" = amd64 ]; then
    compiler=gcc toolchain=""
  else
    compiler=$triplet-gcc toolchain=$source_dir/cmake/toolchains/$arch.cmake
  fi
  [ "$(field "$arch" 3)" = - ] || enable_qemu "$arch" || return 1
  check_runs "$target" "$build" "$compiler" || return 1

  flags() { DEB_HOST_ARCH=$arch DEB_BUILD_OPTIONS= dpkg-buildflags --get "$1"; }
  cppflags=$(flags CPPFLAGS)
  [ "$arch" = "$target" ] || cppflags="$cppflags -D_TIME_BITS=64 -D_FILE_OFFSET_BITS=64"
  set -- -G Ninja ${toolchain:+--toolchain "$toolchain"} \
    -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_C_FLAGS="$cppflags $(flags CFLAGS)" \
    -DCMAKE_CXX_FLAGS="$cppflags $(flags CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" \
    -DCMAKE_SHARED_LINKER_FLAGS="$(flags LDFLAGS)" \
    -DCMAKE_MODULE_LINKER_FLAGS="$(flags LDFLAGS)"

  # GoogleTest from Debian's sources, built for the target like the tests.
  if [ -n "$toolchain" ]; then
    [ -f "$build/googletest/lib/cmake/GTest/GTestConfig.cmake" ] || {
      cmake -S /usr/src/googletest -B "$build/googletest-build" "$@" -DBUILD_GMOCK=OFF \
        -DCMAKE_INSTALL_PREFIX="$build/googletest" > "$build/googletest.log" 2>&1 &&
        cmake --build "$build/googletest-build" >> "$build/googletest.log" 2>&1 &&
        cmake --install "$build/googletest-build" >> "$build/googletest.log" 2>&1
    } || { cat "$build/googletest.log" >&2; return 1; }
    set -- "$@" -DGTest_DIR="$build/googletest/lib/cmake/GTest"
  fi

  cmake -S "$source_dir" -B "$build/tree" "$@" -DBUILD_TESTING=ON -DHALTO_WERROR=ON \
    -DHALTO_LOCALE_DIR="$build/tree/locale" \
    -DHALTO_TEST_LOCALES="$source_dir/build/cross-locales-$(field "$arch" 4)" \
    -DHALTO_HOST_TEST_LOCALES="$source_dir/build/cross-locales-$host_order" &&
    cmake --build "$build/tree" -j "$jobs" &&
    ctest --test-dir "$build/tree" -j "$jobs" --output-on-failure --no-tests=error \
      --timeout 900 > "$build/tests.log" 2>&1
  status=$?
  tail -n 40 "$build/tests.log" 2>/dev/null
  return $status
}

summary=""
failed=0
for target; do
  printf '\n===== %s =====\n' "$target"
  start=$(date +%s)
  if run_target "$target"; then result=passed; else result=FAILED failed=1; fi
  seconds=$(($(date +%s) - start))
  counts=$(awk '/^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+$/ {
      counts = ($NF - $4) "/" $NF " tests passed" } END { print counts ? counts : "no test run" }' \
    "build/cross-$target/tests.log" 2>/dev/null || echo "no test run")
  line=$(printf '%-14s %-7s %-22s %4d min %02d s' "$target" "$result" "$counts" \
    $((seconds / 60)) $((seconds % 60)))
  echo "$line"
  summary="$summary$line
"
done
printf '\n===== cross builds\n%s' "$summary"
exit $failed
