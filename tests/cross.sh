#!/bin/sh
# Builds halto and its tests for Debian's release architectures with Debian's cross compilers
# and Debian's default flags for each (dpkg-buildflags), warnings as errors, and runs the whole
# suite: natively on amd64 and i386, under qemu-user through binfmt_misc on the others.
# Usage: tests/cross.sh TARGET...|all
#   TARGET: amd64 i386 armhf armel arm64 ppc64el s390x mips64el riscv64, or i386-time64,
#   armhf-time64, armel-time64: a 32-bit one built with -D_TIME_BITS=64 -D_FILE_OFFSET_BITS=64.
#   all: the nine architectures and the three time64 builds.
# As root it installs what is missing first (the cross compilers, qemu-user-static, the 32-bit
# x86 libraries, the sources of GoogleTest, and through tests/setup.sh the programs the tests
# run), mounts binfmt_misc and enables qemu there, and gives qemu each target's C library:
# Debian's own libc6:ARCH package (with libstdc++6 and libgcc-s1), unpacked into
# /etc/qemu-binfmt/NAME, where Debian's qemu looks for a target's loader and libraries
# whatever the environment. As a normal user it needs all of that done already, and where it
# is not, it says what is missing and what to run as root.
# Each target builds in build/cross-TARGET, its test log in build/cross-TARGET/tests.log;
# the test locales are cached in build/cross-locales-ORDER, by the target's byte order. Run as
# root in a clone that belongs to another user, it gives what it made in build/ to that user
# when it ends, so that the clone stays theirs to build in and to clean.
# Exits 1 when any target failed to build or failed a test, after a line on each target.
set -eu
cd "$(dirname "$0")/.."
source_dir=$(pwd)
export DEBIAN_FRONTEND=noninteractive

# The architectures, a line each, from the toolchain file's table: NAME TRIPLET PROCESSOR
# MULTIARCH QEMU ORDER RELEASE (that file says what each is).
architectures=$(sed -n '/^set(halto_debian_architectures \[\[$/,/^\]\])$/{/^[a-z0-9]\{1,\} /p;}' \
  "$source_dir/cmake/toolchains/debian_cross.cmake")
field() {  # ARCH COLUMN
  printf '%s\n' "$architectures" | awk -v arch="$1" -v column="$2" '$1 == arch { print $column }'
}
triplet() { field "$1" 2; }  # the GNU triplet that names an architecture's cross compilers
time64="i386-time64 armhf-time64 armel-time64"
all="$(printf '%s\n' "$architectures" | awk '{ print $1 }' | tr '\n' ' ')$time64"
[ $# -gt 0 ] || { echo "usage: $0 TARGET...|all   TARGET: ${all}" >&2; exit 2; }
[ "$*" = all ] && set -- $all

for target; do
  arch=${target%-time64}
  if [ -z "$(field "$arch" 1)" ] ||
     { [ "$arch" != "$target" ] && case " $time64 " in *" $target "*) false ;; esac; }; then
    echo "cross: no target $target; the targets: $all" >&2
    exit 2
  fi
done

# --- the clone's owner --------------------------------------------------------------------------
# Run as root in another user's clone, what this run makes in build/ is given to that user at
# the end, however the run ends; root's other state (the qemu roots) is outside the clone.
owner=$(stat -c %u:%g "$source_dir")
[ -d "$source_dir/build" ] && made_build="" || made_build=yes
# shellcheck disable=SC2317 # run by the trap below
give_back() {
  [ "$(id -u)" -eq 0 ] && [ "$owner" != 0:0 ] || return 0
  [ -z "$made_build" ] || chown "$owner" "$source_dir/build"
  for made in "$source_dir"/build/cross-*; do
    [ ! -e "$made" ] || chown -R "$owner" "$made"
  done
}
trap give_back EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# --- what the targets need on this machine ----------------------------------------------------
installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}
packages="dpkg-dev googletest"
for target; do
  arch=${target%-time64}
  case $arch in
    amd64) packages="$packages g++" ;;
    # The 32-bit x86 programs run on this kernel, with the build machine's 32-bit libraries.
    i386) packages="$packages g++-$(triplet "$arch") libc6-i386 lib32gcc-s1 lib32stdc++6" ;;
    *) packages="$packages g++-$(triplet "$arch") qemu-user-static binfmt-support" ;;
  esac
done
missing=""
for package in $packages; do
  installed "$package" || case " $missing " in *" $package "*) ;; *) missing="$missing $package" ;; esac
done
if [ -n "$missing" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "cross: this machine lacks these packages:$missing" >&2
    echo "cross: as root, run: apt-get update && apt-get install -y --no-install-recommends$missing" >&2
    exit 1
  fi
  echo "cross: installing$missing"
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
# fetched with private copies of apt's package lists, one per Debian release, so that nothing is
# installed on this machine for another architecture, and unpacked there.
binfmt=/proc/sys/fs/binfmt_misc
apt_state=$source_dir/build/cross-apt
# shellcheck disable=SC1091 # the machine's own
this_release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
needs_root() {  # ARCH WHAT
  echo "cross: $1 programs need $2, which only root can set up; as root, run: tests/cross.sh $1" >&2
  return 1
}
# apt's options for the archive of a release: this machine's own sources for its own release;
# for another, a source of the script's own at the place this machine's sources name for
# Debian's archive, which holds every release.
archive_options() {  # ARCH RELEASE
  state=$apt_state/$2
  options="-o Dir::State::Lists=$state/lists -o Dir::Cache=$state/cache"
  options="$options -o APT::Architectures=$1 -o APT::Sandbox::User=root"
  mkdir -p "$state/lists/partial" "$state/cache/archives/partial"
  [ "$2" != "$this_release" ] || return 0
  # shellcheck disable=SC2016 # apt's own format, not the shell's
  uri=$(apt-get indextargets --format '$(REPO_URI)' "Release: $this_release" "Target-Of: deb" |
    head -n 1)
  [ -n "$uri" ] || {
    echo "cross: $1 needs Debian's $2 archive, and no apt source of this machine names" \
      "Debian's archive of $this_release, beside which it would be" >&2
    return 1
  }
  mkdir -p "$state/sources.list.d"
  printf 'deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] %s %s main\n' \
    "$uri" "$2" > "$state/sources.list"
  options="$options -o Dir::Etc::SourceList=$state/sources.list"
  options="$options -o Dir::Etc::SourceParts=$state/sources.list.d"
}
target_libraries() {  # ARCH
  prefix=/etc/qemu-binfmt/$(field "$1" 5)
  stamp=$prefix/.unpacked-$1
  [ -f "$stamp" ] && return 0
  [ "$(id -u)" -eq 0 ] || { needs_root "$1" "its C library in $prefix"; return 1; }
  release=$(field "$1" 7)
  [ "$release" != - ] || release=$this_release
  archive_options "$1" "$release" || return 1
  debs=$state/$1
  rm -rf "$debs"
  mkdir -p "$debs"
  # shellcheck disable=SC2086 # a list of options without spaces
  apt-get $options update > "$state/update.log" 2>&1 &&
    (cd "$debs" && apt-get $options download libc6:"$1" libstdc++6:"$1" libgcc-s1:"$1") \
      > "$state/download.log" 2>&1 ||
    { cat "$state/update.log" "$state/download.log" >&2; return 1; }
  mkdir -p "$prefix"
  for deb in "$debs"/*.deb; do
    dpkg-deb -x "$deb" "$prefix" || return 1
  done
  # A link to an absolute path would leave the prefix.
  find "$prefix" -type l | while read -r link; do
    case $(readlink "$link") in
      /*) ln -sfn "$prefix$(readlink "$link")" "$link" ;;
    esac
  done
  # Debian 13's packages hold their files under /usr alone (merged /usr), and the links from
  # /lib and the others to there are the base system's: the loader that a program names,
  # /lib/ld-..., is found through lib -> usr/lib.
  for top in bin sbin lib lib32 lib64 libx32; do
    if [ -d "$prefix/usr/$top" ] && [ ! -e "$prefix/$top" ]; then
      ln -s "usr/$top" "$prefix/$top" || return 1
    fi
  done
  (cd "$debs" && ls) > "$stamp"
}
enable_qemu() {  # ARCH
  name=$(field "$1" 5)
  if [ ! -e "$binfmt/register" ]; then
    [ "$(id -u)" -eq 0 ] || { needs_root "$1" "binfmt_misc mounted on $binfmt"; return 1; }
    mount -t binfmt_misc binfmt_misc "$binfmt" || {
      echo "cross: binfmt_misc cannot be mounted here: $1 programs cannot run" >&2
      return 1
    }
  fi
  if [ ! -e "$binfmt/qemu-$name" ] || [ "$(head -n 1 "$binfmt/qemu-$name")" != enabled ]; then
    [ "$(id -u)" -eq 0 ] || { needs_root "$1" "qemu-$name enabled in binfmt_misc"; return 1; }
    update-binfmts --enable "qemu-$name" || return 1
  fi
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
  triplet=$(triplet "$arch")
  build=$source_dir/build/cross-$target
  mkdir -p "$build"
  if [ "$arch" = amd64 ]; then
    compiler=gcc toolchain=""
  else
    compiler=$triplet-gcc toolchain=$source_dir/cmake/toolchains/debian_cross.cmake
  fi
  [ "$(field "$arch" 5)" = - ] || enable_qemu "$arch" || return 1
  check_runs "$target" "$build" "$compiler" || return 1

  flags() { DEB_HOST_ARCH=$arch DEB_BUILD_OPTIONS= dpkg-buildflags --get "$1"; }
  cppflags=$(flags CPPFLAGS)
  [ "$arch" = "$target" ] || cppflags="$cppflags -D_TIME_BITS=64 -D_FILE_OFFSET_BITS=64"
  set -- -G Ninja ${toolchain:+--toolchain "$toolchain" -DHALTO_DEBIAN_ARCH="$arch"} \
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
    -DHALTO_TEST_LOCALES="$source_dir/build/cross-locales-$(field "$arch" 6)" \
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
