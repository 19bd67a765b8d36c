#!/bin/sh
# Checks what a configured build tree does with the source tree, on a copy of the sources (but
# their repository and build trees) in WORK. CMAKE names cmake when it is not the one on PATH.
#   check_build_tree.sh prefix SOURCE WORK
#     the folder the binary reads its catalogues from follows CMAKE_INSTALL_PREFIX when the
#     tree is configured again with another prefix, and stays where the user put it;
#   check_build_tree.sh update-po SOURCE WORK
#     the update-po target leaves po/ as it is when the template holds the texts of the
#     sources, and writes the template again when it does not.
set -eu
mode=$1 source=$2 work=$3
status=0
fail() { echo "$*" >&2; status=1; }

rm -rf "$work" && mkdir -p "$work/source"
copy=$work/source
# Build trees (a folder with a CMakeCache.txt) stay behind wherever they lie: this check runs
# inside one, which may be inside SOURCE (the Debian package's obj-* folder).
tar -C "$source" --exclude=./build --exclude=./.git --exclude-tag-all=CMakeCache.txt -cf - . |
  tar -C "$copy" -xf -
build=$work/build
configure() {
  "${CMAKE:-cmake}" -S "$copy" -B "$build" -G Ninja -DBUILD_TESTING=OFF "$@" \
    > "$work/configure.log" 2>&1 || { cat "$work/configure.log" >&2; exit 1; }
}
# The folder, as the cache and the binary's settings hold it, is $1.
expect_locale_dir() {
  cached=$(sed -n 's/^HALTO_LOCALE_DIR:[A-Z]*=//p' "$build/CMakeCache.txt")
  built=$(sed -n 's/.*locale_directory\[\] = "\(.*\)";$/\1/p' "$build/lib/settings.h")
  [ "$cached" = "$1" ] && [ "$built" = "$1" ] ||
    fail "$2: the catalogues' folder is $cached in the cache and $built in the settings, not $1"
}

case $mode in
  prefix)
    configure
    expect_locale_dir /usr/share/locale "the default prefix"
    configure -DCMAKE_INSTALL_PREFIX=/usr/local
    expect_locale_dir /usr/local/share/locale "configured again for /usr/local"
    configure -DCMAKE_INSTALL_PREFIX=/opt/halto -DCMAKE_INSTALL_LOCALEDIR=lang
    expect_locale_dir /opt/halto/lang "configured again for /opt/halto with its own folder"
    configure -DHALTO_LOCALE_DIR=/srv/catalogues
    expect_locale_dir /srv/catalogues "a folder given"
    configure -DCMAKE_INSTALL_PREFIX=/usr
    expect_locale_dir /srv/catalogues "a folder given, then another prefix"
    ;;
  update-po)
    (cd "$copy/po" && find . -type f -exec cksum {} + | LC_ALL=C sort) > "$work/before"
    configure
    "${CMAKE:-cmake}" --build "$build" --target update-po > "$work/update.log" 2>&1 ||
      { cat "$work/update.log" >&2; exit 1; }
    (cd "$copy/po" && find . -type f -exec cksum {} + | LC_ALL=C sort) > "$work/after"
    diff -u "$work/before" "$work/after" >&2 || fail "update-po changed po/ in a clean tree"

    # A template that lacks a text of the sources is written again, with that text.
    template=$copy/po/toolrack.pot
    grep -q '^msgid "missing operand"$' "$template" || fail "no text to take out of the template"
    sed '/^msgid "missing operand"$/,/^$/d' "$template" > "$work/shorter.pot"
    cp "$work/shorter.pot" "$template"
    "${CMAKE:-cmake}" --build "$build" --target update-po > "$work/update.log" 2>&1 ||
      { cat "$work/update.log" >&2; exit 1; }
    grep -q '^msgid "missing operand"$' "$template" ||
      fail "update-po did not bring a missing text back into the template"
    ;;
  *)
    echo "usage: $0 prefix|update-po SOURCE WORK" >&2
    exit 2
    ;;
esac
[ $status -ne 0 ] || rm -rf "$work"
exit $status
