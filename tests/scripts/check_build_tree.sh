#!/bin/sh
# Checks what a build tree does, each MODE in a WORK folder of its own, removed when it passes.
# CMAKE names cmake when it is not the one on PATH.
#   check_build_tree.sh install BUILD WORK LOCALEDIR BINDIR MANDIR INFODIR DOCDIR LANG...
#     `cmake --install` of the tree BUILD into a DESTDIR writes exactly the binary, one catalogue
#     per LANG under the folder the binary reads them from, the two manuals and the documents;
#     the folders are the absolute ones BUILD was configured with;
#   check_build_tree.sh without-makeinfo SOURCE WORK
#     a release build of SOURCE on a machine without makeinfo says in one line that it leaves
#     the info manual out, builds the command, and then refuses to install with that same line,
#     before it writes any file;
#   check_build_tree.sh prefix SOURCE WORK
#     the folder the binary reads its catalogues from follows CMAKE_INSTALL_PREFIX when the tree
#     is configured again with another prefix, and stays where the user put it;
#   check_build_tree.sh update-po SOURCE WORK
#     the update-po target leaves po/ as it is when the template holds the texts of the sources,
#     and writes the template again when it does not.
# The last two work on a copy of SOURCE (but its repository and build trees).
set -eu
mode=$1 tree=$2 work=$3
shift 3
status=0
fail() { echo "$*" >&2; status=1; }
cmake=${CMAKE:-cmake}
# COMMAND... with its output in WORK/LOG, shown when it fails.
logged() {
  log=$work/$1.log
  shift
  "$@" > "$log" 2>&1 || { cat "$log" >&2; exit 1; }
}
rm -rf "$work" && mkdir -p "$work"
build=$work/build
copy=$work/source
configure_copy() { logged configure "$cmake" -S "$copy" -B "$build" -G Ninja -DBUILD_TESTING=OFF "$@"; }
if [ "$mode" = prefix ] || [ "$mode" = update-po ]; then
  # Build trees (a folder with a CMakeCache.txt) stay behind wherever they lie: this check runs
  # inside one, which may be inside SOURCE (the Debian package's obj-* folder).
  mkdir "$copy"
  tar -C "$tree" --exclude=./build --exclude=./.git --exclude-tag-all=CMakeCache.txt -cf - . |
    tar -C "$copy" -xf -
fi
# The catalogues' folder, as the cache and the binary's settings hold it, is $1.
expect_locale_dir() {
  cached=$(sed -n 's/^HALTO_LOCALE_DIR:[A-Z]*=//p' "$build/CMakeCache.txt")
  built=$(sed -n 's/.*locale_directory\[\] = "\(.*\)";$/\1/p' "$build/lib/settings.h")
  [ "$cached" = "$1" ] && [ "$built" = "$1" ] ||
    fail "$2: the catalogues' folder is $cached in the cache and $built in the settings, not $1"
}

case $mode in
  install)
    localedir=$1 bindir=$2 mandir=$3 infodir=$4 docdir=$5
    shift 5
    {
      echo "$bindir/halto"
      for lang in "$@"; do echo "$localedir/$lang/LC_MESSAGES/toolrack.mo"; done
      echo "$mandir/man1/halto.1.gz"
      echo "$infodir/toolrack.info.gz"
      echo "$docdir/LICENSE"
      echo "$docdir/README.md"
    } | sort > "$work/expected"
    stage=$work/stage
    logged install env DESTDIR="$stage" "$cmake" --install "$tree"
    (cd "$stage" && find . ! -type d | sed 's/^\.//' | sort) > "$work/staged"
    diff -u "$work/expected" "$work/staged" >&2 || fail "the staged install differs from the expected files"
    binary=$stage$bindir/halto
    # The folder compiled into the binary is the one the catalogues were installed under.
    tr '\0' '\n' < "$binary" | grep -aqxF -- "$localedir" ||
      fail "$binary does not read its catalogues from $localedir"
    for lang in "$@"; do
      cmp "$tree/locale/$lang/LC_MESSAGES/toolrack.mo" "$stage$localedir/$lang/LC_MESSAGES/toolrack.mo" ||
        fail "the installed $lang catalogue is not the one built"
    done
    [ -x "$binary" ] || fail "$binary is not executable"
    env -i "$binary" --version > "$work/version" || fail "the installed binary does not run"
    # man and info find the manuals under the staged folders, by name. info hands the path of
    # a compressed manual to a shell unquoted: it is given one without spaces.
    gzip -dc "$stage$mandir/man1/halto.1.gz" | mandoc -Tlint || fail "the installed manual page does not lint clean"
    (cd "$stage$infodir" && info --directory=. --output=- '(toolrack)halto invocation') 2> "$work/info.err" |
      head -n 1 | grep -qF 'Node: halto invocation,' || fail "info cannot open (toolrack)halto invocation"
    [ ! -s "$work/info.err" ] || fail "info: $(cat "$work/info.err")"
    ;;
  without-makeinfo)
    note='The info manual is left out: makeinfo was not found (Debian package texinfo)'
    # The machine's programs but makeinfo, in the one folder that the build may search.
    mkdir "$work/tools"
    for folder in /usr/local/sbin /usr/local/bin /usr/sbin /usr/bin /sbin /bin; do
      for program in "$folder"/*; do
        name=${program##*/}
        case $name in makeinfo | texi2any) continue ;; esac
        [ -x "$program" ] && [ ! -e "$work/tools/$name" ] && ln -s "$program" "$work/tools/$name"
      done
    done
    run() { env -i PATH="$work/tools" HOME="$work" "$@"; }
    logged configure run "$cmake" -S "$tree" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DBUILD_TESTING=OFF "-DCMAKE_IGNORE_PATH=/usr/local/sbin;/usr/local/bin;/usr/sbin;/usr/bin;/sbin;/bin"
    [ "$(grep -c 'info manual' "$work/configure.log")" -eq 1 ] && grep -qxF -- "-- $note" "$work/configure.log" ||
      fail "configure does not say once, in one line: $note"
    logged build run "$cmake" --build "$build"
    env -i "$build/halto" 0 || fail "the command built without makeinfo does not run"
    if run DESTDIR="$work/stage" "$cmake" --install "$build" > "$work/install.log" 2>&1; then
      fail "the install succeeded without the info manual"
    fi
    grep -qF "$note" "$work/install.log" || { cat "$work/install.log" >&2; fail "the install did not say: $note"; }
    [ ! -e "$work/stage" ] || fail "the refused install wrote files: $(find "$work/stage" ! -type d)"
    ;;
  prefix)
    configure_copy
    expect_locale_dir /usr/share/locale "the default prefix"
    configure_copy -DCMAKE_INSTALL_PREFIX=/usr/local
    expect_locale_dir /usr/local/share/locale "configured again for /usr/local"
    configure_copy -DCMAKE_INSTALL_PREFIX=/opt/halto -DCMAKE_INSTALL_LOCALEDIR=lang
    expect_locale_dir /opt/halto/lang "configured again for /opt/halto with its own folder"
    configure_copy -DHALTO_LOCALE_DIR=/srv/catalogues
    expect_locale_dir /srv/catalogues "a folder given"
    configure_copy -DCMAKE_INSTALL_PREFIX=/usr
    expect_locale_dir /srv/catalogues "a folder given, then another prefix"
    ;;
  update-po)
    po_sums() { (cd "$copy/po" && find . -type f -exec cksum {} + | LC_ALL=C sort); }
    po_sums > "$work/before"
    configure_copy
    logged update "$cmake" --build "$build" --target update-po
    po_sums > "$work/after"
    diff -u "$work/before" "$work/after" >&2 || fail "update-po changed po/ in a clean tree"
    # A template that lacks a text of the sources is written again, with that text.
    template=$copy/po/toolrack.pot
    grep -q '^msgid "missing operand"$' "$template" || fail "no text to take out of the template"
    sed '/^msgid "missing operand"$/,/^$/d' "$template" > "$work/shorter.pot"
    cp "$work/shorter.pot" "$template"
    logged update "$cmake" --build "$build" --target update-po
    grep -q '^msgid "missing operand"$' "$template" ||
      fail "update-po did not bring a missing text back into the template"
    ;;
  *)
    echo "usage: $0 install|without-makeinfo|prefix|update-po TREE WORK [...]" >&2
    exit 2
    ;;
esac
[ $status -ne 0 ] || rm -rf "$work"
exit $status
