#!/usr/bin/env bash
# Usage: info_options_test.sh VERSION NAME=PATH...
# Each program answers --version with "NAME (Package) VERSION" and --help with a usage line,
# on standard output with status 0, without a display; the GUI programs also before Qt's
# own options, and not after "--".
set -uo pipefail
version=$1
shift
fail() { echo "FAIL: $*" >&2; exit 1; }
unset DISPLAY WAYLAND_DISPLAY

for entry in "$@"; do
  name=${entry%%=*}
  program=${entry#*=}
  case $name in orvi*) package=Orvi ;; *) package=Quenlite ;; esac

  out=$("$program" --version 2>err.txt)
  status=$?
  [ $status -eq 0 ] || fail "$name --version exited with $status: $(cat err.txt)"
  [ "$out" = "$name ($package) $version" ] || fail "$name --version printed '$out'"
  [ -s err.txt ] && fail "$name --version wrote to stderr: $(cat err.txt)"

  out=$("$program" --help)
  status=$?
  [ $status -eq 0 ] || fail "$name --help exited with $status"
  [[ "$out" == "Usage: $name "* ]] || fail "$name --help does not begin with its usage line"
  grep -q -- "--version" <<<"$out" || fail "$name --help does not list --version"
done
rm -f err.txt

for entry in "$@"; do
  name=${entry%%=*}
  program=${entry#*=}
  case $name in
    orvi|quenlite)
      # Qt's options before it do not hide --version.
      [ "$("$program" -style fusion --version)" = "$name (${name^}) $version" ] ||
        fail "$name -style fusion --version"
      # After "--" it is no option: the program goes on to start its window, which fails
      # at once here for want of a platform plugin, instead of answering on stdout.
      out=$(QT_QPA_PLATFORM=no-such-platform timeout 20 "$program" -- --version 2>/dev/null)
      status=$?
      [ -z "$out" ] && [ $status -ne 0 ] && [ $status -ne 124 ] ||
        fail "$name -- --version: status $status, printed '$out'"
      ;;
    quenlite-cli)
      "$program" --version=1 >/dev/null 2>&1
      [ $? -eq 2 ] || fail "quenlite-cli --version=1 is not a usage error"
      ;;
  esac
done
echo "program_info_options: all passed"
