#!/bin/sh
# Builds the Debian package as Debian does, from a clean clone of SOURCE's last commit in WORK:
#   check_debian_build.sh SOURCE WORK
# - `dpkg-buildpackage -us -uc` gives the source package and the .deb, the test suite passing
#   at build time;
# - lintian on the .changes reports no error and no warning (the informational tags are shown);
# - `autopkgtest ../halto_*.changes -- null` passes: the suite against the installed package,
#   which is removed again afterwards unless it was installed before;
# - reprotest builds the package twice, varying what this machine can vary (build path, time,
#   time zone, locale, umask, home, CPU count, environment, and more), and finds the .deb files
#   the same, byte for byte. Those two builds leave the tests out (DEB_BUILD_OPTIONS=nocheck):
#   they ran in the first build, and the bytes of the package do not depend on them.
# Needs root (autopkgtest installs the package) and what `tests/setup.sh package` installs.
# Root may run it in a clone of another user's: git trusts that one repository for the clone
# alone (not through root's own settings), and WORK, with whatever this script made on the way
# to it, goes to the owner of SOURCE at the end.
set -eu
source=$1 work=$2
status=0
fail() { echo "check_debian_build: $*" >&2; status=1; }

# The first folder of WORK's path that this script makes: from there on, all is its own.
made=$work
while [ ! -e "$(dirname "$made")" ]; do made=$(dirname "$made"); done
rm -rf "$work" && mkdir -p "$work" && work=$(cd "$work" && pwd) && made=$(cd "$made" && pwd)
owner=$(stat -c %u:%g "$source")
if [ "$(id -u)" -eq 0 ] && [ "$owner" != 0:0 ]; then
  trap 'chown -R "$owner" "$made"' EXIT
fi
real_source=$(cd "$source" && pwd -P)
# git serves a clone only from a repository of the caller's or one it is told to trust, and it
# reads that from a global configuration alone: this clone's own, which trusts SOURCE.
git config --file "$work/gitconfig" --add safe.directory "$real_source"
git config --file "$work/gitconfig" --add safe.directory "$real_source/.git"
GIT_CONFIG_GLOBAL=$work/gitconfig git clone --quiet --no-hardlinks "$source" "$work/halto"
echo "check_debian_build: building $(git -C "$work/halto" log -1 --format='%h %s')"
cd "$work/halto"
version=$(dpkg-parsechangelog -S Version)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
changes=$work/halto_${version}_$arch.changes

if dpkg-buildpackage -us -uc > "$work/build.log" 2>&1; then
  # The suite ran at build time, and passed.
  grep -E '^100% tests passed, 0 tests failed out of [1-9]' "$work/build.log" ||
    fail "dpkg-buildpackage did not run the tests"
  ls "$work"/*.dsc "$work"/*.tar.* "$work"/*.deb "$changes"
else
  tail -n 60 "$work/build.log" >&2
  fail "dpkg-buildpackage -us -uc failed (the whole log: $work/build.log)"
  exit 1
fi

# The one warning of a lintian older than the package's Standards-Version (Debian 12's) is
# left out: that lintian cannot judge the policy the package follows.
lintian --fail-on error,warning --display-info --suppress-tags newer-standards-version "$changes" ||
  fail "lintian reports errors or warnings"

was_installed=no
dpkg-query -W -f='${Status}' halto 2>/dev/null | grep -q 'install ok installed' && was_installed=yes
autopkgtest --output-dir "$work/autopkgtest" "$changes" -- null > "$work/autopkgtest.log" 2>&1 ||
  { tail -n 60 "$work/autopkgtest.log" >&2; fail "autopkgtest failed (the whole log: $work/autopkgtest.log)"; }
grep -E '^installed-command +(PASS|FAIL|SKIP)' "$work/autopkgtest.log" || true
[ "$was_installed" = yes ] || dpkg -r halto > /dev/null 2>&1 || fail "cannot remove the package autopkgtest installed"

git clean -qdxf
reprotest --verbose --min-cpus="$(nproc)" --store-dir="$work/reprotest" \
  --vary=+all,-fileordering,-user_group,-domain_host,-kernel \
  -c 'DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -us -uc -b -Pnocheck' . '../*.deb' -- null \
  > "$work/reprotest.log" 2>&1 ||
  { tail -n 60 "$work/reprotest.log" >&2; fail "reprotest finds the package not reproducible (the whole log: $work/reprotest.log)"; }
grep -E '^(Reproduction successful|No differences|[0-9a-f]{64} )' "$work/reprotest.log" || true

[ $status -ne 0 ] || echo "check_debian_build: the package builds, passes lintian and autopkgtest, and is reproducible"
exit $status
