#!/bin/sh
# Checks what the build installs.
#   check_install.sh staged  BUILD WORK LOCALEDIR BINDIR MANDIR INFODIR DOCDIR LANG...
#     `cmake --install` into a DESTDIR under WORK writes exactly the binary, one catalogue per
#     LANG under the folder the binary reads them from, the two manuals and the documents;
#   check_install.sh without-makeinfo SOURCE WORK
#     a release build of SOURCE on a machine without makeinfo says in one line that it leaves
#     the info manual out, builds the command, and then refuses to install with that same
#     line, before it writes any file.
# The folders are the absolute ones the build was configured with; CMAKE names cmake when it is
# not the one on PATH.
set -eu
status=0
fail() { echo "$*" >&2; status=1; }

if [ "${1:-}" = without-makeinfo ]; then
  source=$2 work=$3
  note='The info manual is left out: makeinfo was not found (Debian package texinfo)'
  rm -rf "$work" && mkdir -p "$work/tools"
  # The machine's programs but makeinfo, in the one folder that the build may search.
  for folder in /usr/local/sbin /usr/local/bin /usr/sbin /usr/bin /sbin /bin; do
    for program in "$folder"/*; do
      name=${program##*/}
      case $name in makeinfo | texi2any) continue ;; esac
      [ -x "$program" ] && [ ! -e "$work/tools/$name" ] && ln -s "$program" "$work/tools/$name"
    done
  done
  run() { env -i PATH="$work/tools" HOME="$work" "$@"; }
  build=$work/build
  run "${CMAKE:-cmake}" -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF "-DCMAKE_IGNORE_PATH=/usr/local/sbin;/usr/local/bin;/usr/sbin;/usr/bin;/sbin;/bin" \
    > "$work/configure.log" 2>&1 || { cat "$work/configure.log" >&2; exit 1; }
  [ "$(grep -c 'info manual' "$work/configure.log")" -eq 1 ] && grep -qxF -- "-- $note" "$work/configure.log" ||
    fail "configure does not say once, in one line: $note"
  run "${CMAKE:-cmake}" --build "$build" > "$work/build.log" 2>&1 ||
    { cat "$work/build.log" >&2; exit 1; }
  env -i "$build/halto" 0 || fail "the command built without makeinfo does not run"
  if run DESTDIR="$work/stage" "${CMAKE:-cmake}" --install "$build" > "$work/install.log" 2>&1; then
    fail "the install succeeded without the info manual"
  fi
  grep -qF "$note" "$work/install.log" || { cat "$work/install.log" >&2; fail "the install did not say: $note"; }
  [ ! -e "$work/stage" ] || fail "the refused install wrote files: $(find "$work/stage" ! -type d)"
  [ $status -ne 0 ] || rm -rf "$work"
  exit $status
fi

mode=$1 build=$2 work=$3 localedir=$4 bindir=$5 mandir=$6 infodir=$7 docdir=$8
shift 8
languages=$*
rm -rf "$work" && mkdir -p "$work"

expected() {
  echo "$bindir/halto"
  for lang in $languages; do echo "$localedir/$lang/LC_MESSAGES/toolrack.mo"; done
  echo "$mandir/man1/halto.1.gz"
  echo "$infodir/toolrack.info.gz"
  echo "$docdir/LICENSE"
  echo "$docdir/README.md"
}
expected | sort > "$work/expected"

stage=$work/stage
DESTDIR=$stage "${CMAKE:-cmake}" --install "$build" > "$work/install.log"
(cd "$stage" && find . ! -type d | sed 's/^\.//' | sort) > "$work/staged"

case $mode in
  staged)
    diff -u "$work/expected" "$work/staged" >&2 || fail "the staged install differs from the expected files"
    binary=$stage$bindir/halto
    # The folder compiled into the binary is the one the catalogues were installed under.
    tr '\0' '\n' < "$binary" | grep -aqxF -- "$localedir" ||
      fail "$binary does not read its catalogues from $localedir"
    for lang in $languages; do
      cmp "$build/locale/$lang/LC_MESSAGES/toolrack.mo" "$stage$localedir/$lang/LC_MESSAGES/toolrack.mo" ||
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
  *)
    echo "usage: $0 staged BUILD WORK LOCALEDIR BINDIR MANDIR INFODIR DOCDIR LANG..." >&2
    exit 2
    ;;
esac
[ $status -ne 0 ] || rm -rf "$work"
exit $status
