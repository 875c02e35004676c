#!/usr/bin/env bash
# End-to-end checks of `orvi-cli notate` and `orvi-cli lookup` with the embedded tables. Cases
# whose answers depend on the conjugation table or on annotations already in the input are
# checked to the byte; dictionary readings only by their form.
# Usage: notation_cli_test.sh PATH/TO/orvi-cli
set -u
export LC_ALL=C.UTF-8
source "$(dirname "${BASH_SOURCE[0]}")/../../support/cli_test_lib.sh"
cli=$1
make_work_dir
same() {  # NAME EXPECTED: $work/out must be exactly EXPECTED
  printf '%s' "$2" >"$work/expected"
  cmp -s "$work/expected" "$work/out" || fail "$1: got $(od -c "$work/out" | head -5)"
}
: >"$work/in"
kana='[\x{3041}-\x{3096}\x{30A1}-\x{30FA}\x{30FC}]'

# --- lookup ---
run "irregular row" 0 lookup --right る 来
same "irregular row" $'best: く\nこ 100\nき 100\nく 100\n'
run "irregular row, left given" 0 lookup --left の --right た 来
same "irregular row, left given" $'best: き\nこ 100\nき 100\nく 100\n'
run "known word" 0 lookup 日本語
grep -qP "^best: $kana+\$" <(head -1 "$work/out") || fail "known word: first line $(head -1 "$work/out")"
[ "$(tail -n +2 "$work/out" | grep -cvP "^$kana+ [0-9]+\$")" -eq 0 ] || fail "known word: candidate lines"
[ "$(tail -n +2 "$work/out" | wc -l)" -ge 1 ] || fail "known word: no candidates"
# A reading from the best line is among the candidates.
best=$(head -1 "$work/out" | cut -d' ' -f2)
grep -q "^$best " "$work/out" || fail "known word: best reading $best not a candidate"
run "unknown word" 1 lookup 鿿鿿   # U+9FBF counts as a kanji but is in no table
same "unknown word" $'best: -\n'
run "not kanji" 1 lookup 日の
same "not kanji" $'best: -\n'
run "two characters as a neighbour" 2 lookup --right るる 来
run "neighbour without value" 2 lookup 来 --left
run "no word" 2 lookup
run "two words" 2 lookup 日本 語
run "unknown option" 2 lookup --middle x 来
run "empty word" 2 lookup ''
grep -q 'the word is empty' "$work/err" || fail "empty word: $(cat "$work/err")"
run "word after --" 0 lookup --right る -- 来
same "word after --" $'best: く\nこ 100\nき 100\nく 100\n'
run "help" 0 lookup --help
grep -q 'usage: orvi-cli lookup' "$work/out" || fail "help text"

# --- notate ---
printf '来る\n来た\n来ない\n' >"$work/in"
run "notate verify" 0 notate --to verify
same "notate verify" "くる
きた
こない
"
# Annotations already in the input stay; the run beside them is read up to them.
printf '漢字(かじ)を来る' >"$work/in"
run "notate keeps entries" 0 notate --from brackets --to brackets
same "notate keeps entries" '漢字(かじ)を来(く)る'
# Entries and runs on later lines stay aligned across line breaks.
printf '漢字(かじ)\n\n来る' >"$work/in"
run "notate across lines" 0 notate --from brackets --to brackets
same "notate across lines" "漢字(かじ)

来(く)る"
# A run that overlaps an existing entry keeps it and annotates only its free part, whose right
# neighbour is then the kanji of the entry: 来 reads as lookup answers before 週.
: >"$work/in"
run "lookup before a kanji" 0 lookup --right 週 来
expected=$(head -1 "$work/out" | cut -d' ' -f2)
printf '来[ruby][rb]週[/rb][rt]しゅう[/rt][/ruby]る' >"$work/in"
run "notate shortens before an entry" 0 notate --from bbs --to brackets
same "notate shortens before an entry" "来($expected)週(しゅう)る"
# --from plain: a reading in brackets after a kanji is text, and the kanji is read from the
# dictionary; without it the brackets are taken as the annotation.
printf '空（そら）を<b>見</b>る\n' >"$work/in"
run "notate --from plain" 0 notate --from plain --to brackets
grep -qP "^空\($kana+\)（そら）を<b>見\($kana+\)</b>る\$" "$work/out" ||
  fail "notate --from plain: $(cat "$work/out")"
run "notate brackets" 0 notate --to brackets
grep -q '^空(そら)を<b>見(' "$work/out" || fail "notate brackets: $(cat "$work/out")"
# Unknown kanji are left as they are.
printf '鿿です\n' >"$work/in"
run "notate unknown" 0 notate --to verify
same "notate unknown" "鿿です
"
# Every input line gives one output line.
printf '今日は良い天気\n\n日本語を読む\n' >"$work/in"
run "notate lines" 0 notate --to verify
[ "$(wc -l <"$work/out")" -eq 3 ] || fail "notate lines: $(cat "$work/out")"
grep -qP '[\x{4E00}-\x{9FBF}]' "$work/out" && fail "notate lines: kanji left in $(cat "$work/out")"
: >"$work/in"
run "notate missing file" 1 notate "$work/does-not-exist"
printf 'a\0b' >"$work/in"
run "notate binary input" 1 notate
run "notate usage" 2 notate --to nowhere
# A text longer than one block (about a million code units) reads every line as a text of
# that one line does, to standard output and to a file, in the verify text and in brackets.
printf '来る日本語を読む人々\n' >"$work/in"
run "notate one line" 0 notate --to brackets
cp "$work/out" "$work/line"
yes '来る日本語を読む人々' | head -n 120000 >"$work/in"
for to in verify brackets; do
  run "notate in blocks ($to)" 0 notate --to $to
  [ "$(sort -u "$work/out" | wc -l)" -eq 1 ] || fail "notate in blocks ($to): lines differ"
  [ "$(wc -l <"$work/out")" -eq 120000 ] || fail "notate in blocks ($to): $(wc -l <"$work/out") lines"
done
cmp -s <(head -n 1 "$work/out") "$work/line" || fail "notate in blocks: $(head -n 1 "$work/out")"
cp "$work/out" "$work/stdout"
run "notate in blocks to a file" 0 notate --to brackets -o "$work/file"
[ "$(head -c 2 "$work/file" | od -An -tx1 | tr -d ' ')" = fffe ] || fail "file: no signature"
# The same text, with the CR LF line ends of a file where standard output has LF.
tail -c +3 "$work/file" | iconv -f UTF-16LE -t UTF-8 | cmp -s - <(perl -pe 's/\n/\r\n/' "$work/stdout") ||
  fail "file: not the text written to standard output (with CR LF)"
ls "$work"/.file.* >/dev/null 2>&1 && fail "file: a temporary file is left"
run "notate to an unwritable file" 1 notate --to brackets -o "$work/no/such/dir/file"
# HTML and BBS output of a text of many blocks, in Shift-JIS from a file and through a pipe, is
# the output of the whole text: convert writes it whole from the notated brackets (the head and
# closing tags once, a filler group on every later line without annotation).
yes $'来る日本語を読む人々\nかなだけ\n' | head -n 90000 >"$work/in"
iconv -f UTF-8 -t CP932 "$work/in" >"$work/sjis"
run "notate many blocks" 0 notate --to brackets
cp "$work/out" "$work/notated"
for to in html bbs; do
  "$cli" convert --from brackets --to $to <"$work/notated" >"$work/whole" ||
    fail "convert the notated text to $to"
  "$cli" notate --encoding 932 --to $to "$work/sjis" >"$work/out" 2>"$work/err" ||
    fail "notate Shift-JIS file to $to: $(cat "$work/err")"
  cmp -s "$work/out" "$work/whole" || fail "notate Shift-JIS file to $to: not the whole output"
  cat "$work/sjis" | "$cli" notate --encoding 932 --to $to >"$work/out" 2>"$work/err" ||
    fail "notate Shift-JIS pipe to $to: $(cat "$work/err")"
  cmp -s "$work/out" "$work/whole" || fail "notate Shift-JIS pipe to $to: not the whole output"
done
[ "$(grep -c '^\[font=' "$work/out")" -eq 1 ] || fail "bbs: the kanji style opened more than once"
[ "$(grep -c '\[/font\]$' "$work/out")" -eq 1 ] || fail "bbs: the kanji style closed more than once"
[ "$(grep -c '\[ruby\]\[rb\] \[/rb\]' "$work/out")" -eq 60000 ] ||
  fail "bbs: $(grep -c '\[ruby\]\[rb\] \[/rb\]' "$work/out") filler groups"
# A fault far into a file is found before anything is written.
{ cat "$work/sjis"; printf '\x81\x20\n'; } >"$work/bad.sjis"
"$cli" notate --encoding 932 --to html "$work/bad.sjis" >"$work/out" 2>"$work/err"
[ $? -eq 1 ] || fail "notate bad Shift-JIS: exit"
[ -s "$work/out" ] && fail "notate bad Shift-JIS: output written"
grep -q 'cannot decode .*bad.sjis in code page 932' "$work/err" || fail "notate bad Shift-JIS: $(cat "$work/err")"
# UTF-16 with either signature and UTF-8 with one read as plain UTF-8 does; bytes that are no
# UTF-8 end the run with an error and no file.
printf '来る日本語\n読む' >"$work/in"
run "notate utf-8" 0 notate --to brackets
cp "$work/out" "$work/utf8"
for enc in UTF-16LE UTF-16BE; do
  { [ $enc = UTF-16LE ] && printf '\xff\xfe' || printf '\xfe\xff'; printf '来る日本語\n読む' | iconv -t $enc; } >"$work/in"
  run "notate $enc" 0 notate --to brackets
  cmp -s "$work/out" "$work/utf8" || fail "notate $enc: $(cat "$work/out")"
done
printf '\xef\xbb\xbf来る日本語\n読む' >"$work/in"
run "notate utf-8 signature" 0 notate --to brackets
cmp -s "$work/out" "$work/utf8" || fail "notate utf-8 signature: $(cat "$work/out")"
printf '来る\n\xff\n' >"$work/in"
run "notate bad utf-8" 1 notate --to verify -o "$work/bad"
[ -e "$work/bad" ] && fail "notate bad utf-8: a file was written"
grep -q 'cannot decode' "$work/err" || fail "notate bad utf-8: $(cat "$work/err")"

finish "all notate and lookup checks passed"
