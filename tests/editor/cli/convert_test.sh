#!/usr/bin/env bash
# End-to-end checks of `orvi-cli convert`: exact output bytes, encodings, files and exit codes.
# Usage: convert_test.sh PATH/TO/orvi-cli PATH/TO/HOLD_WRITES_LIBRARY
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../../support/cli_test_lib.sh"
cli=$(realpath "$1")
hold_writes=$(absolute_path "$2")
make_work_dir

# expect NAME EXPECTED_BYTES INPUT_BYTES ARGS...: stdout must be exactly EXPECTED, exit 0.
expect() {
  local name=$1 expected=$2 input=$3
  shift 3
  printf '%s' "$expected" >"$work/expected"
  printf '%s' "$input" | "$cli" convert "$@" >"$work/actual" 2>"$work/stderr"
  local rc=$?
  if [ $rc -ne 0 ]; then
    fail "$name: exit $rc: $(cat "$work/stderr")"
  elif ! cmp -s "$work/expected" "$work/actual"; then
    fail "$name: output differs"
    diff <(od -c "$work/expected") <(od -c "$work/actual") | head -20 >&2
  fi
}

# expect_exit NAME CODE STDERR_PATTERN ARGS... (standard input from $work/in)
expect_exit() {
  local name=$1 code=$2 pattern=$3
  shift 3
  "$cli" "$@" <"$work/in" >"$work/actual" 2>"$work/stderr"
  local rc=$?
  [ $rc -eq "$code" ] || fail "$name: exit $rc, expected $code"
  grep -q -- "$pattern" "$work/stderr" || fail "$name: stderr lacks '$pattern': $(cat "$work/stderr")"
}

doc=$'漢字(かんじ)です\nかな'
html_group='<ruby><rb>漢字</rb><rp>(</rp><rt>かんじ</rt><rp>)</rp></ruby>'
filler='[ruby][rb] [/rb][rt]　[/rt][/ruby]'

# --- The generator's examples, to the character ---
expect "brackets" "漢字(かんじ)です
かな" "$doc"
expect "html, styles disabled" "${html_group}です<br>
かな" "$doc" --to html --plain
expect "html, no <br>" "${html_group}です
かな" "$doc" --to html --plain --no-br
expect "html defaults" '<font face="MS Gothic"><ruby><rb>漢字</rb><rp>(</rp><rt><font face="MS PGothic" size="1" color="#ff8040">かんじ</font></rt><rp>)</rp></ruby>です<br>'""'
かな</font>' "$doc" --to html
expect "css head" '<head>
<style type="text/css">
.kanji { FONT-FAMILY: MS Gothic; }
.kana { FONT-FAMILY: MS PGothic;  FONT-SIZE: x-small;  COLOR: #ff8040; }
</style>
</head>
<body>
<ruby><rb>漢字</rb><rp>(</rp><rt><span class="kana">かんじ</span></rt><rp>)</rp></ruby>です<br>
かな
</body>' "$doc" --to html --css
expect "bbs defaults" "[font=MS Gothic][ruby][rb]漢字[/rb][rp]([/rp][rt][font=MS PGothic][size=1][color=#800080]かんじ[/color][/size][/font][/rt][rp])[/rp][/ruby]です
かな${filler}[/font]" "$doc" --to bbs
expect "bbs filler lines" "[ruby][rb]漢[/rb][rp]([/rp][rt]かん[/rt][rp])[/rp][/ruby]
b${filler}
c${filler}" $'漢(かん)\nb\nc' --to bbs --plain
expect "bbs filler, text ending in a line break and blanks" "[ruby][rb]漢[/rb][rp]([/rp][rt]かん[/rt][rp])[/rp][/ruby]
b${filler}
  " $'漢(かん)\nb\n  ' --to bbs --plain

# --- Import: detection, dialects, kept markup, verify ---
expect "html detected, rp optional" "漢字(かんじ)です" '<RUBY><rb>漢字</rb><rt>かんじ</rt></RUBY>です'
expect "first ruby tag decides: bbs" "漢(かん)<ruby><rb>字</rb><rt>じ</rt></ruby>" \
  '[ruby][rb]漢[/rb][rt]かん[/rt][/ruby]<ruby><rb>字</rb><rt>じ</rt></ruby>'
expect "--from overrides detection" "[ruby]漢(かん)" '[ruby]<ruby><rb>漢</rb><rt>かん</rt></ruby>' --from html
expect "--from brackets leaves tags as text" "<ruby><rb>漢</rb></ruby>" '<ruby><rb>漢</rb></ruby>' --from brackets
expect "broken group kept as written" "<ruby>漢</ruby>、字(じ)" \
  '<ruby>漢</ruby>、<ruby><rb>字</rb><rt>じ</rt></ruby>'
expect "ruby tags with attributes, group without base tags" "春(はる)と漢字(かんじ)" \
  '<ruby class="x">春<rp>(</rp><rt lang="ja">はる</rt><rp>)</rp></ruby>と<ruby title="a"><rb>漢字</rb><rt>かんじ</rt></ruby>'
expect "unreadable ruby forms stay as written" '<ruby title="よみ">字</ruby>' \
  '<ruby title="よみ">字</ruby>'
expect "bbs ruby with a value stays as written" '[ruby=かんじ]漢字[/ruby]' \
  '[ruby=かんじ]漢字[/ruby]' --from bbs
expect "own bbs export reads back without extra blanks" $'漢(かん)\nb\nc' \
  "[ruby][rb]漢[/rb][rt]かん[/rt][/ruby]
b${filler}
c${filler}"
# A "<" that begins no tag is lyric text, however far away the next ">" stands.
expect "a heart in html is text" "恋(こい) I <3 it
next line
夢(ゆめ) end" $'<ruby>恋<rt>こい</rt></ruby> I <3 it\nnext line\n<ruby><rb>夢</rb><rt>ゆめ</rt></ruby> end'
expect "html references read as text" '<&>漢(<か>)&copy;' \
  '&lt;&amp;&gt;<ruby><rb>漢</rb><rt>&lt;か&gt;</rt></ruby>&copy;'
# --from plain: no markup at all, every character stays; HTML then shows the brackets as text.
plain_in=$'空（そら）を<ruby>海</ruby>&amp;[b]x[/b]\n'
expect "--from plain keeps every character" "空（そら）を<ruby>海</ruby>&amp;[b]x[/b]
" "$plain_in" --from plain
expect "--from plain to html" "空（そら）を&lt;ruby&gt;海&lt;/ruby&gt;&amp;amp;[b]x[/b]
" "$plain_in" --from plain --to html --plain --no-br
expect "--from plain to verify" "空（そら）を<ruby>海</ruby>&amp;[b]x[/b]
" "$plain_in" --from plain --to verify
expect "verify" "にほんごです
かな" $'日本語(にほんご)です\rかな' --to verify
expect "line ends normalised" "a
b
c
" $'a\r\nb\rc\n'
expect "empty input" "" ""

# --- Round trip through every dialect ---
printf '%s' $'一行目の漢字(かんじ)\n\n二(に)行目 abc\n' >"$work/doc"
"$cli" convert --to brackets "$work/doc" >"$work/reference"
for to in html bbs; do
  for style in "" --plain; do
    "$cli" convert --to $to $style "$work/doc" | "$cli" convert >"$work/back"
    cmp -s "$work/reference" "$work/back" || fail "round trip through $to $style"
  done
done

# Text brackets and "&" survive brackets -> HTML -> brackets, with and without styles.
printf '%s' $'a<b> & &lt; 漢字(かんじ)\nx>y<3 <i>(<)\n' >"$work/marks"
"$cli" convert --from brackets "$work/marks" >"$work/reference"
for style in "" --plain; do
  "$cli" convert --from brackets --to html $style "$work/marks" | "$cli" convert >"$work/back"
  cmp -s "$work/reference" "$work/back" || fail "text brackets through html $style: $(cat "$work/back")"
done

# --- Encodings of the input ---
printf '%s' "$doc" >"$work/utf8"
printf '\xef\xbb\xbf%s' "$doc" >"$work/utf8sig"
{ printf '\xff\xfe'; printf '%s' "$doc" | iconv -f UTF-8 -t UTF-16LE; } >"$work/le"
{ printf '\xfe\xff'; printf '%s' "$doc" | iconv -f UTF-8 -t UTF-16BE; } >"$work/be"
printf '%s' "$doc" | iconv -f UTF-8 -t SHIFT_JIS >"$work/sjis"
"$cli" convert "$work/utf8" >"$work/want"
for f in utf8sig le be; do
  "$cli" convert "$work/$f" >"$work/got" && cmp -s "$work/want" "$work/got" || fail "input $f"
done
"$cli" convert --encoding 932 "$work/sjis" >"$work/got" && cmp -s "$work/want" "$work/got" ||
  fail "input in code page 932"
"$cli" convert --encoding 932 "$work/le" >"$work/got" && cmp -s "$work/want" "$work/got" ||
  fail "a UTF-16 signature wins over --encoding"
# --encoding auto guesses the code page of a lyric without a UTF-16 signature.
lyric='夜空に光る星を数えながら、君の名前を何度も呼んだ。
遠く離れた街で、同じ月を見ているだろうか。
春の風が吹くたびに、あの日の約束を思い出す。'
printf '%s' "$lyric" >"$work/lyric8"
"$cli" convert "$work/lyric8" >"$work/want"
for enc in SHIFT_JIS EUC-JP UTF-8; do
  printf '%s' "$lyric" | iconv -f UTF-8 -t "$enc" >"$work/lyric"
  "$cli" convert --encoding auto "$work/lyric" >"$work/got" && cmp -s "$work/want" "$work/got" ||
    fail "--encoding auto on $enc"
done

# --- Output file: FF FE and UTF-16LE, what stdout carries in UTF-8 with CR LF line ends ---
"$cli" convert --to html -o "$work/out.htm" "$work/utf8" || fail "-o exit $?"
{ printf '\xff\xfe'; "$cli" convert --to html "$work/utf8" | perl -pe 's/\n/\r\n/' |
  iconv -f UTF-8 -t UTF-16LE; } >"$work/want16"
cmp -s "$work/want16" "$work/out.htm" || fail "-o file bytes"
"$cli" convert --to verify -o "$work/out.htm" "$work/utf8" || fail "-o over a file: exit $?"
{ printf '\xff\xfe'; "$cli" convert --to verify "$work/utf8" | perl -pe 's/\n/\r\n/' |
  iconv -f UTF-8 -t UTF-16LE; } >"$work/want16"
cmp -s "$work/want16" "$work/out.htm" || fail "-o replaces an existing file"
grep -q $'\r' "$work/want16" || fail "-o: the sample has no line end"

# --- Standard output: LF line ends, even where the output is handed on in pieces and a CR LF
# straddles two of them (the output goes out in pieces of 65,536 units) ---
long_line=$(head -c 65535 /dev/zero | tr '\0' 'a')
expect "CR LF across pieces" "${long_line}
b" "${long_line}"$'\r\nb'
expect "CR LF at the very end" "${long_line}
" "${long_line}"$'\r\n'

# --- Errors ---
printf '%s' "$doc" >"$work/in"
expect_exit "missing file" 1 "cannot open" convert "$work/nothing.txt"
printf 'a\xff\xfeb' >"$work/in"
expect_exit "invalid UTF-8" 1 "cannot decode" convert
printf 'a\x81' >"$work/in"
expect_exit "invalid Shift-JIS" 1 "cannot decode" convert --encoding 932
printf 'a\x1ab' >"$work/in"
"$cli" convert --encoding 1252 <"$work/in" | cmp -s - "$work/in" || fail "a real U+001A is text"
printf '\xff\xfea' >"$work/in"
expect_exit "odd UTF-16" 1 "odd number of bytes" convert
printf 'a\0b' >"$work/in"
expect_exit "binary input" 1 "NUL" convert
printf 'kept' >"$work/keep.txt"
printf 'a\xff' >"$work/in"
expect_exit "failed input leaves -o alone" 1 "cannot decode" convert -o "$work/keep.txt"
[ "$(cat "$work/keep.txt")" = kept ] || fail "existing output file was changed"
printf '%s' "$doc" >"$work/in"
expect_exit "unwritable output" 1 "cannot write" convert -o "$work/no/such/dir/out.txt"

# --- Output files: links, size limits, memory, signals ---
printf '%s' "$doc" >"$work/in"
mkdir -p "$work/real"
printf 'old' >"$work/real/target.htm"
chmod 600 "$work/real/target.htm"
ln -s real/target.htm "$work/link.htm"
ln -s real/new.htm "$work/dangling.htm"
"$cli" convert --to verify -o "$work/link.htm" <"$work/in" || fail "-o through a link: exit $?"
{ printf '\xff\xfe'; "$cli" convert --to verify <"$work/in" | perl -pe 's/\n/\r\n/' |
  iconv -f UTF-8 -t UTF-16LE; } >"$work/want16"
[ -L "$work/link.htm" ] || fail "-o replaced the link itself"
cmp -s "$work/want16" "$work/real/target.htm" || fail "-o through a link: target not written"
[ "$(stat -c %a "$work/real/target.htm")" = 600 ] || fail "-o changed the target's permissions"
# A link to nothing is not written through (as cp refuses it), and stays as it was.
expect_exit "-o a dangling link" 1 "cannot write .*dangling.htm: Not writing through dangling symlink" \
  convert -o "$work/dangling.htm"
[ "$(readlink "$work/dangling.htm")" = real/new.htm ] && [ ! -e "$work/real/new.htm" ] ||
  fail "-o a dangling link: changed"

# A file whose write bits say no is left as it is, also by the super-user and in a folder that
# may be written.
printf 'kept' >"$work/protected.htm"
chmod 444 "$work/protected.htm"
expect_exit "-o a write-protected file" 1 "cannot write .*protected.htm: Permission denied" \
  convert -o "$work/protected.htm"
[ "$(cat "$work/protected.htm")" = kept ] || fail "-o a write-protected file: changed"

ln -s loop2 "$work/loop1"
ln -s loop1 "$work/loop2"
expect_exit "-o through a loop of links" 1 "cannot write .*symbolic links" convert -o "$work/loop1"
[ -L "$work/loop1" ] || fail "-o replaced a link of a loop"

# A folder given as the output is refused before anything is written beside it.
mkdir "$work/folder.htm"
expect_exit "-o a folder" 1 "cannot write .*folder.htm: Is a directory" convert -o "$work/folder.htm"
[ "$(ls -A "$work" | grep -c folder.htm)" -eq 1 ] || fail "-o a folder: $(ls -A "$work")"

# A device or a named pipe is written where it is, in the file's format; nothing is made beside it.
"$cli" convert --to verify -o /dev/null "$work/utf8" 2>"$work/stderr" ||
  fail "-o /dev/null: exit $?: $(cat "$work/stderr")"
mkfifo "$work/pipe.htm"
timeout 20 cat "$work/pipe.htm" >"$work/from_pipe" &
reader=$!
"$cli" convert --to verify -o "$work/pipe.htm" "$work/utf8" 2>"$work/stderr"
rc=$?
if [ $rc -ne 0 ]; then
  fail "-o a named pipe: exit $rc: $(cat "$work/stderr")"
  : >"$work/pipe.htm"  # lets the reader go
fi
wait $reader
"$cli" convert --to verify -o "$work/want_pipe" "$work/utf8"
cmp -s "$work/want_pipe" "$work/from_pipe" || fail "-o a named pipe: bytes differ from a file's"
[ -p "$work/pipe.htm" ] || fail "-o a named pipe replaced it"
ls -A "$work" | grep -q '^\.pipe\.htm' && fail "-o a named pipe: temporary file left behind"

# A size limit below the output: reported as a failed write, nothing left behind.
head -c 300000 /dev/zero | tr '\0' 'a' >"$work/big"
printf 'kept' >"$work/limited.htm"
(ulimit -f 100; exec "$cli" convert -o "$work/limited.htm" "$work/big") 2>"$work/stderr"
rc=$?
[ $rc -eq 1 ] || fail "file size limit: exit $rc, expected 1"
grep -q "cannot write .*File too large" "$work/stderr" || fail "file size limit: $(cat "$work/stderr")"
[ "$(cat "$work/limited.htm")" = kept ] || fail "file size limit: existing file changed"
ls "$work"/.limited.htm.* >/dev/null 2>&1 && fail "file size limit: temporary file left behind"
(ulimit -f 100; exec "$cli" convert "$work/big") >"$work/limited.out" 2>"$work/stderr"
rc=$?
[ $rc -eq 1 ] && grep -q "cannot write standard output: File too large" "$work/stderr" ||
  fail "file size limit on standard output: exit $rc: $(cat "$work/stderr")"

# Out of memory: a message and exit 1, not an abort.
head -c 20000000 /dev/zero | tr '\0' 'a' >"$work/huge"
(ulimit -v 120000; exec "$cli" convert --to html "$work/huge") >/dev/null 2>"$work/stderr"
rc=$?
[ $rc -eq 1 ] && grep -q "not enough memory" "$work/stderr" ||
  fail "out of memory: exit $rc: $(head -c 300 "$work/stderr")"

# Every ending signal while the output is written removes the temporary file and ends the run
# by that signal. The write is held (a preloaded library makes writes into $work/held wait for
# $work/release) until the check has seen the temporary file and sent the signal.
mkdir "$work/held"
printf '漢字(かんじ)\n' >"$work/short"
# run_held COMMAND...: orvi-cli in the background writing $work/held/sig.htm, its writes held.
run_held() {
  rm -rf "$work/held"/* "$work/held"/.[!.]* "$work/release"
  OQ_HOLD_WRITES_IN="$work/held" OQ_HOLD_UNTIL="$work/release" LD_PRELOAD="$hold_writes" \
    "$@" convert --to html -o "$work/held/sig.htm" "$work/short" 2>/dev/null &
  pid=$!
  local end=$((SECONDS + 30))
  until compgen -G "$work/held/.[!.]*" >/dev/null; do
    [ $SECONDS -lt $end ] && kill -0 $pid 2>/dev/null || return 1
  done
}
for sig in INT TERM HUP QUIT; do
  # A background job of a script ignores SIGINT and SIGQUIT unless told otherwise.
  if ! run_held env --default-signal=INT,QUIT bash -c 'ulimit -c 0; exec "$0" "$@"' "$cli"; then
    fail "SIG$sig: the temporary file was never seen"
    touch "$work/release"
    wait $pid
    continue
  fi
  kill -$sig $pid
  { wait $pid; } 2>/dev/null
  rc=$?
  [ $rc -eq $((128 + $(kill -l $sig))) ] || fail "SIG$sig: exit $rc"
  [ -z "$(ls -A "$work/held")" ] || fail "SIG$sig left $(ls -A "$work/held")"
done
# Started by nohup, a hang-up changes nothing: the output is written.
if run_held nohup "$cli"; then
  kill -HUP $pid
  touch "$work/release"
  wait $pid
  rc=$?
  [ $rc -eq 0 ] && [ "$(ls -A "$work/held")" = sig.htm ] ||
    fail "nohup: exit $rc, wrote $(ls -A "$work/held")"
else
  fail "nohup: the temporary file was never seen"
  touch "$work/release"
  wait $pid
fi

expect_exit "unknown option" 2 "unknown option" convert --bogus
expect_exit "bad --to" 2 "unknown value" convert --to xml
expect_exit "missing value" 2 "needs a value" convert --from
expect_exit "bad code page" 2 "unknown code page" convert --encoding 12x
expect_exit "two inputs" 2 "more than one input" convert a b
expect_exit "empty file name" 2 "input file name is empty" convert ''
# "--" ends the options: a file name may then begin with "-".
printf '%s' "$doc" >"$work/-dash.txt"
(cd "$work" && "$cli" convert --to verify -- -dash.txt) >"$work/got" 2>"$work/stderr" ||
  fail "-- before a file name: $(cat "$work/stderr")"
"$cli" convert --to verify "$work/-dash.txt" | cmp -s - "$work/got" || fail "-- before a file name: output"
expect_exit "-- leaves an option a file name" 1 "cannot open --to" convert -- --to
expect_exit "two inputs after --" 2 "more than one input" convert -- a -b
expect_exit "unknown command" 2 "unknown command" frobnicate
"$cli" convert --help >"$work/help" 2>&1 || fail "--help exit $?"
grep -q -- "--to html|bbs|brackets|verify" "$work/help" || fail "--help text"
grep -q -- "--from auto|html|bbs|brackets|plain" "$work/help" || fail "--help text: --from plain"

finish "all orvi-cli convert checks passed"
