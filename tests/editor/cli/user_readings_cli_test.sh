#!/usr/bin/env bash
# End-to-end checks of the user's reading list in `orvi-cli notate`: the default list, a list
# named on the command line, none, and lists that cannot be used.
# Usage: user_readings_cli_test.sh PATH/TO/orvi-cli
set -u
export LC_ALL=C.UTF-8
source "$(dirname "${BASH_SOURCE[0]}")/../../support/cli_test_lib.sh"
cli=$1
make_work_dir
export HOME="$work/home" XDG_DATA_HOME="$work/data"
mkdir -p "$HOME" "$XDG_DATA_HOME/orvi"
same() {  # NAME EXPECTED: $work/out must be exactly EXPECTED
  printf '%s' "$2" >"$work/expected"
  cmp -s "$work/expected" "$work/out" || fail "$1: got $(cat "$work/out")"
}

printf '運命の星河\n' >"$work/in"
run "no list" 0 notate --to verify
cp "$work/out" "$work/plain"
grep -q 'さだめ' "$work/out" && fail "no list: the user's reading without a list"

# The default list, written by hand with two columns and a comment.
printf '# mine\n運命\tさだめ\n星河\tほしかわ\t3\t2026-01-02\n' >"$XDG_DATA_HOME/orvi/user-readings.tsv"
run "default list" 0 notate --to verify
same "default list" "さだめのほしかわ
"
run "no user readings" 0 notate --to verify --no-user-readings
cmp -s "$work/out" "$work/plain" || fail "no user readings: $(cat "$work/out")"

# Without XDG_DATA_HOME the list is under ~/.local/share.
mkdir -p "$HOME/.local/share/orvi"
printf '運命\tうんめー\n' >"$HOME/.local/share/orvi/user-readings.tsv"
XDG_DATA_HOME= run "home list" 0 notate --to verify
grep -q '^うんめーの' "$work/out" || fail "home list: $(cat "$work/out")"

# A list named on the command line instead of the default one.
printf '星河\tぎんが\n' >"$work/named.tsv"
run "named list" 0 notate --to brackets --user-readings "$work/named.tsv"
grep -q '星河(ぎんが)' "$work/out" || fail "named list: $(cat "$work/out")"
grep -q 'さだめ' "$work/out" && fail "named list: the default list was read too"

# A malformed list ends the run before any output; the list is left as it was.
printf '運命\tさだめ\n星河 ほしかわ\n' >"$work/bad.tsv"
cp "$work/bad.tsv" "$work/bad.copy"
echo old >"$work/existing"
run "malformed list" 1 notate --user-readings "$work/bad.tsv" -o "$work/existing"
grep -qF "$work/bad.tsv: line 2: no tab" "$work/err" || fail "malformed list: $(cat "$work/err")"
[ -s "$work/out" ] && fail "malformed list: output $(cat "$work/out")"
[ "$(cat "$work/existing")" = old ] || fail "malformed list: the output file was replaced"
cmp -s "$work/bad.tsv" "$work/bad.copy" || fail "malformed list: the list was changed"
cp "$work/bad.tsv" "$XDG_DATA_HOME/orvi/user-readings.tsv"
run "malformed default list" 1 notate --to verify
grep -q 'line 2.*--no-user-readings' "$work/err" || fail "malformed default list: $(cat "$work/err")"
run "malformed default list, none asked" 0 notate --to verify --no-user-readings
cmp -s "$work/out" "$work/plain" || fail "malformed default list, none asked: $(cat "$work/out")"
rm "$XDG_DATA_HOME/orvi/user-readings.tsv" "$HOME/.local/share/orvi/user-readings.tsv"
run "no default list" 0 notate --to verify
cmp -s "$work/out" "$work/plain" || fail "no default list: $(cat "$work/out")"

run "missing named list" 1 notate --user-readings "$work/none.tsv"
grep -qF "$work/none.tsv: No such file or directory" "$work/err" || fail "missing named list: $(cat "$work/err")"
run "named folder" 1 notate --user-readings "$work"
# Usage errors.
run "empty list name" 2 notate --user-readings ''
grep -q 'no-user-readings' "$work/err" || fail "empty list name: $(cat "$work/err")"
run "list name missing" 2 notate --user-readings
run "both" 2 notate --no-user-readings --user-readings "$work/named.tsv"
run "after --" 1 notate -- --user-readings
run "help" 0 notate --help
grep -q -- '--no-user-readings' "$work/out" || fail "help text"

finish "all user reading list checks passed"
