#!/usr/bin/env bash
# Checks the .deb that `make package` left in BUILD_DIR: unpacks it into a temporary root,
# runs the four programs from there, and prints what lintian, desktop-file-validate and
# appstreamcli say about it (an error from any of them fails the check).
# Usage: check.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: check.sh BUILD_DIR}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "package check: $*" >&2; exit 1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
shopt -s nullglob
debs=("$build"/*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one .deb in $build, found ${#debs[@]}"
deb=${debs[0]}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
bin=$root/usr/bin
echo "package check: $(basename "$deb") unpacked into a temporary root"

# Each program answers --version and --help, GNU style, without a display, and has its
# manual page.
for entry in orvi-cli:Orvi quenlite-cli:Quenlite orvi:Orvi quenlite:Quenlite; do
  program=${entry%%:*}
  name=${entry#*:}
  [ -x "$bin/$program" ] || fail "$program is not installed"
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$bin/$program" --version) ||
    fail "$program --version exited with $?"
  [ "$out" = "$program ($name) $version" ] || fail "$program --version printed '$out'"
  env -u DISPLAY -u WAYLAND_DISPLAY "$bin/$program" --help | grep -q "^Usage: $program " ||
    fail "$program --help has no usage line"
  zcat "$root/usr/share/man/man1/$program.1.gz" | grep -q "^\.SH OPTIONS\|^\.SH DESCRIPTION" ||
    fail "$program has no manual page"
  echo "  $out"
done

# The installed programs do their work: orvi-cli reads the compiled tables installed in
# share/orvi, and quenlite-cli converts a file.
work=$root/work
mkdir -p "$work"
[ -f "$root/usr/share/orvi/orvi-tables.img" ] || fail "the compiled tables are not installed"
[ "$(printf '東京の歌\n' | "$bin/orvi-cli" notate --to verify | tr -d '\r')" = "とうきょうのうた" ] ||
  fail "orvi-cli notate does not read 東京の歌"
printf 'abc\n' >"$work/a.txt"
"$bin/quenlite-cli" -q --no-rename --from-cp utf-8 --to-cp utf-16le -d "$work/out/" "$work/a.txt"
bytes=$(od -An -tx1 "$work/out/a.txt" | tr -d ' \n')
[ "$bytes" = "fffe6100620063000a00" ] || fail "quenlite-cli wrote $bytes"
# The desktop programs start (offscreen) and keep running until stopped.
for program in orvi quenlite; do
  status=0
  QT_QPA_PLATFORM=offscreen timeout 5 "$bin/$program" >/dev/null 2>&1 || status=$?
  [ $status -eq 124 ] || fail "$program ended at start with status $status"
done

# The documentation: copyright with the dictionary's licences, changelog, both manuals.
doc=$root/usr/share/doc/orvi-quenlite
grep -q "NO WARRANTY" "$doc/copyright" || fail "copyright lacks the IPA dictionary's licence"
grep -q "GENERAL DICTIONARY LICENCE STATEMENT" "$doc/copyright" ||
  fail "copyright lacks the EDICT licence"
gzip -t "$doc/changelog.gz"
for program in quenlite orvi; do
  if [ -e "$root/usr/share/$program/manual/$program.html" ]; then
    [ -f "$doc/$program/$program.html" ] || fail "$program's manual is not linked from $doc"
  elif [ -d "$source_dir/resources/$program/manual" ]; then
    fail "$program's manual is not installed"
  fi
done

echo "package check: desktop-file-validate"
desktop-file-validate "$root"/usr/share/applications/*.desktop
echo "package check: appstreamcli validate --no-net"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
echo "package check: lintian"
status=0
report=$(lintian --fail-on error "$deb" 2>&1) || status=$?
printf '%s\n' "$report" | grep -v "^running with root privileges" || true
[ $status -eq 0 ] || fail "lintian reports errors"
echo "package check: passed"
