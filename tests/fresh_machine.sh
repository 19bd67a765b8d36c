#!/usr/bin/env bash
# Runs the README's two quick-start commands as a new user would, on a new Debian 12 machine:
# a root folder made with debootstrap and the packages such a machine comes with (made once,
# cached in build/fresh-machine/image), a clone of this repository's HEAD in /root (mode 0700),
# both commands run as root through `env -i`, so with no LANG, LC_* or TERM. Each run starts from
# the image as it was made: the run's changes go to an overlay that is thrown away.
# Needs root, debootstrap, and Debian's archive on the network; takes some minutes.
# Usage: tests/fresh_machine.sh [--ci]     (--ci: .ci/run there as well, after the two commands)
# The archive is the first one this machine's apt uses; MIRROR=URL names another.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
cache=$source_dir/build/fresh-machine
image=$cache/image
suite=bookworm
# What a new machine of this kind has beside the minimal base.
packages=(cmake ninja-build g++ clang gettext git googletest locales dash valgrind dpkg-dev file
  man-db groff-base python3)
# What it lacks: the quick-start commands must cope without them.
absent=(texinfo install-info info mandoc libgtest-dev libbenchmark-dev libclang-rt-14-dev sudo)

with_ci=no
case ${1:-} in
  --ci) with_ci=yes ;;
  '') ;;
  *) echo "usage: $0 [--ci]" >&2; exit 2 ;;
esac
[ "$(id -u)" -eq 0 ] || { echo "fresh_machine: run as root (it uses debootstrap, mount and chroot)" >&2; exit 1; }
command -v debootstrap >/dev/null || { echo "fresh_machine: needs debootstrap (Debian package debootstrap)" >&2; exit 1; }

# Mounts made in a mount namespace of our own vanish with it, however this script ends.
if [ -z "${FRESH_MACHINE_UNSHARED:-}" ]; then
  FRESH_MACHINE_UNSHARED=1 exec unshare --mount --propagation private -- "$0" "$@"
fi

mirror() {
  if [ -n "${MIRROR:-}" ]; then echo "$MIRROR"; return; fi
  local uri
  uri=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
    awk '/^URIs:/ { print $2; exit }')
  [ -n "$uri" ] || uri=$(awk '$1 == "deb" && $0 !~ /security/ { print $2; exit }' \
    /etc/apt/sources.list 2>/dev/null)
  [ -n "$uri" ] || { echo "fresh_machine: no Debian archive found in /etc/apt; set MIRROR" >&2; exit 1; }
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
  echo "fresh_machine: making the image in $image (once)"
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
  if in_root "$root" dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    echo "fresh_machine: the image has $p, which a new machine lacks" >&2
    exit 1
  fi
done

clone=$root/root/halto
chmod 0700 "$root/root"
git clone --quiet --no-hardlinks "$source_dir" "$clone"
echo "fresh_machine: cloned $(git -C "$clone" log -1 --format='%h %s')"

# The two commands as the README's quick start gives them.
mapfile -t commands < <(awk '/^## Quick start/ { section = 1; next }
  section && /^```/ { if (inside) exit; inside = 1; next }
  section && inside && NF { print }' "$source_dir/README.md")
[ ${#commands[@]} -eq 2 ] || { echo "fresh_machine: expected two quick-start commands in README.md, found ${#commands[@]}" >&2; exit 1; }
if [ "$with_ci" = yes ]; then commands+=("bash .ci/run"); fi

installed() { in_root "$root" dpkg-query -W -f='${Package}\n' | sort; }
status=0
timings=()
for i in "${!commands[@]}"; do
  command=${commands[$i]}
  printf '\n===== fresh machine, as root in /root/halto: %s\n' "$command"
  before=$(installed)
  start=$(date +%s)
  if in_root "$root" /bin/sh -c "cd /root/halto && $command"; then result=passed; else result=FAILED; fi
  seconds=$(($(date +%s) - start))
  # The first command builds and runs the command with what the machine has.
  if [ "$i" -eq 0 ] && [ "$(installed)" != "$before" ]; then
    echo "fresh_machine: the first command installed packages" >&2
    result=FAILED
  fi
  [ "$result" = passed ] || status=1
  timings+=("$(printf '%-6s %5d s  %s' "$result" "$seconds" "$command")")
done
printf '\n===== fresh machine: results\n'
printf '%s\n' "${timings[@]}"
exit $status
