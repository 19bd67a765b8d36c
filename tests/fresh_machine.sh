#!/usr/bin/env bash
# Runs the two quick-start commands of the README as new developers would, on a new Debian
# machine of RELEASE, bookworm (Debian 12, the default) or trixie (Debian 13): a root folder made
# with debootstrap and the packages such a machine comes with (made once for each release, cached
# in build/fresh-machine/RELEASE/image), a clone of this repository's HEAD in the home folder
# (mode 0700) of root and of a user without sudo, every command run through `env -i`, so with
# no LANG, LC_* or TERM. The user runs first, on the machine as it is new: the first command
# passes, and the second fails, naming in one line the packages it cannot install. Then root
# runs both, the second installing what the tests need, and then builds the Debian package
# from its clone with dpkg-buildpackage (the tests at build time) and checks it with lintian.
# Each run of this script starts from the
# image as it was made: the run's changes go to an overlay that is thrown away. The results,
# with the time each command took, are printed and kept in build/fresh-machine/RELEASE/results.txt.
# Needs root, debootstrap, and Debian's archive on the network; takes some minutes.
# Usage: tests/fresh_machine.sh [--ci] [RELEASE]
#   (--ci: root runs .ci/run there as well, at the end)
# The archive is the one this machine's apt lists name for its own release; MIRROR=URL names another.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
# What a new machine of this kind has beside the minimal base.
packages=(cmake ninja-build g++ clang gettext git googletest locales dash valgrind dpkg-dev file
  man-db groff-base python3)
# What it lacks: the quick-start commands must cope without them (patterns of package names:
# the sanitizers' libraries are named after clang's version, which each release has its own).
absent=(texinfo install-info info mandoc libgtest-dev libbenchmark-dev 'libclang-rt-*-dev' sudo)

with_ci=no
suite=bookworm
usage() { echo "usage: $0 [--ci] [bookworm|trixie]" >&2; exit 2; }
for argument in "$@"; do
  case $argument in
    --ci) with_ci=yes ;;
    bookworm | trixie) suite=$argument ;;
    *) usage ;;
  esac
done
cache=$source_dir/build/fresh-machine/$suite
image=$cache/image
[ "$(id -u)" -eq 0 ] || { echo "fresh_machine: run as root (it uses debootstrap, mount and chroot)" >&2; exit 1; }
command -v debootstrap >/dev/null || { echo "fresh_machine: needs debootstrap (Debian package debootstrap)" >&2; exit 1; }

# Mounts made in a mount namespace of our own vanish with it, however this script ends.
if [ -z "${FRESH_MACHINE_UNSHARED:-}" ]; then
  FRESH_MACHINE_UNSHARED=1 exec unshare --mount --propagation private -- "$0" "$@"
fi

# Debian's archive, as this machine's apt lists name it for its own release (tests/cross.sh
# finds it so too).
mirror() {
  if [ -n "${MIRROR:-}" ]; then echo "$MIRROR"; return; fi
  local release uri
  # shellcheck disable=SC1091 # the machine's own
  release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  # shellcheck disable=SC2016 # apt's own format, not the shell's
  uri=$(apt-get indextargets --format '$(REPO_URI)' "Release: $release" "Target-Of: deb" | head -n 1)
  [ -n "$uri" ] || { echo "fresh_machine: apt's lists name no Debian archive of $release; set MIRROR" >&2; exit 1; }
  echo "$uri"
}

mounted=()
unmount_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -R "${mounted[$i]}" 2>/dev/null || umount -lR "${mounted[$i]}" 2>/dev/null || true
  done
  mounted=()
}
trap unmount_all EXIT
trap 'exit 130' INT TERM

mount_system() {  # ROOT: the kernel's folders, for the programs that run there
  local root=$1 name
  for name in proc sys dev; do
    mkdir -p "$root/$name"
  done
  mount -t proc proc "$root/proc" && mounted+=("$root/proc")
  mount --rbind /sys "$root/sys" && mount --make-rslave "$root/sys" && mounted+=("$root/sys")
  mount --rbind /dev "$root/dev" && mount --make-rslave "$root/dev" && mounted+=("$root/dev")
  cp /etc/resolv.conf "$root/etc/resolv.conf"
}

in_root() {  # ROOT COMMAND...: COMMAND in ROOT, with an empty environment but for PATH and HOME
  local root=$1
  shift
  chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root "$@"
}

make_image() {
  local work=$cache/image.tmp
  rm -rf "$work"
  mkdir -p "$cache"
  echo "fresh_machine: making the $suite image in $image (once)"
  debootstrap --variant=minbase "$suite" "$work" "$(mirror)" > "$cache/debootstrap.log" 2>&1 ||
    { tail -n 20 "$cache/debootstrap.log" >&2; exit 1; }
  mount_system "$work"
  in_root "$work" apt-get update > "$cache/packages.log" 2>&1 &&
    in_root "$work" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
      "${packages[@]}" >> "$cache/packages.log" 2>&1 ||
    { tail -n 20 "$cache/packages.log" >&2; exit 1; }
  in_root "$work" apt-get clean
  unmount_all
  rm -f "$work/etc/resolv.conf"
  mv "$work" "$image"
}

[ -d "$image" ] || make_image

# A fresh copy of the image for this run: an overlay, or a plain copy where overlays fail.
run=$cache/run
if [ -d "$run" ]; then
  umount -R "$run/root" 2>/dev/null || true
  rm -rf "$run"
fi
mkdir -p "$run"/{root,upper,work}
root=$run/root
if mount -t overlay overlay -o "lowerdir=$image,upperdir=$run/upper,workdir=$run/work" "$root" 2>/dev/null; then
  mounted+=("$root")
else
  cp -a "$image/." "$root/"
fi
mount_system "$root"

for p in "${absent[@]}"; do
  if in_root "$root" dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -qx 'install ok installed'; then
    echo "fresh_machine: the image has $p, which a new machine lacks" >&2
    exit 1
  fi
done

# The two commands as the quick start of the README gives them.
mapfile -t commands < <(git -C "$source_dir" show HEAD:README.md | awk '
  /^## Quick start/ { section = 1; next }
  section && /^```/ { if (inside) exit; inside = 1; next }
  section && inside && NF { print }')
[ ${#commands[@]} -eq 2 ] || { echo "fresh_machine: expected two quick-start commands in README.md, found ${#commands[@]}" >&2; exit 1; }

# A user of the machine beside root: a home of its own (mode 0700), and no sudo.
user=tester
in_root "$root" useradd --create-home --shell /bin/sh "$user"
as_user() {  # COMMAND...: COMMAND in the root as the user, with only PATH and HOME set
  chroot --userspec="$user:$user" "$root" /usr/bin/env -i \
    PATH=/usr/local/bin:/usr/bin:/bin HOME="/home/$user" "$@"
}
for home in /root "/home/$user"; do
  chmod 0700 "$root$home"
  git clone --quiet --no-hardlinks "$source_dir" "$root$home/halto"
done
chown -R "$(in_root "$root" id -u "$user"):$(in_root "$root" id -g "$user")" "$root/home/$user"
echo "fresh_machine: cloned $(git -C "$root/root/halto" log -1 --format='%h %s') into /root and /home/$user"

installed() { in_root "$root" dpkg-query -W -f='${Package}\n' | sort; }
status=0
timings=()
# run WHO EXPECT COMMAND: COMMAND in WHO's clone. EXPECT: "build", it passes and installs
# nothing; "set-up", it passes and may install; "refuse", it fails, installs nothing, and
# names in one line the packages it would have installed.
run() {
  local who=$1 expect=$2 command=$3 log=$cache/run.log result code before start seconds
  printf '\n===== fresh machine, as %s in ~/halto: %s\n' "$who" "$command"
  before=$(installed)
  start=$(date +%s)
  set +e
  if [ "$who" = root ]; then
    in_root "$root" /bin/sh -c "cd /root/halto && $command" 2>&1 | tee "$log"
  else
    as_user /bin/sh -c "cd ~/halto && $command" 2>&1 | tee "$log"
  fi
  code=${PIPESTATUS[0]}
  set -e
  seconds=$(($(date +%s) - start))
  if [ "$expect" = refuse ]; then
    if [ "$code" -ne 0 ] && [ "$(grep -c '^setup: cannot install ' "$log")" -eq 1 ]; then
      result=refused
    else
      echo "fresh_machine: expected a failure and one line naming the packages" >&2
      result=FAILED
    fi
  elif [ "$code" -eq 0 ]; then
    result=passed
  else
    result=FAILED
  fi
  if [ "$expect" != set-up ] && [ "$(installed)" != "$before" ]; then
    echo "fresh_machine: this run installed packages" >&2
    result=FAILED
  fi
  [ "$result" != FAILED ] || status=1
  timings+=("$(printf '%-7s %5d s  %-6s %s' "$result" "$seconds" "$who" "$command")")
}

# The user first, while the machine is as new: the first command builds and runs halto with
# what is there; the second cannot install and says so. Then root: the first command again,
# the second with its set-up, the Debian package (whose build needs nothing more than the
# tests do), and .ci/run.
run "$user" build "${commands[0]}"
run "$user" refuse "${commands[1]}"
run root build "${commands[0]}"
run root set-up "${commands[1]}"
# Debian 12's lintian knows Standards-Version 4.6.2 at most, and warns of a newer one alone.
lintian=lintian
[ "$suite" != bookworm ] || lintian="lintian --suppress-tags newer-standards-version"
run root build "dpkg-buildpackage -us -uc && $lintian --fail-on error,warning ../halto_*.changes"
if [ "$with_ci" = yes ]; then run root set-up "bash .ci/run"; fi

printf '\n===== fresh machine: results\n'
printf '%s\n' "${timings[@]}" | tee "$cache/results.txt"
exit $status
