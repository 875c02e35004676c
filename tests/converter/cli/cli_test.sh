#!/usr/bin/env bash
# Runs quenlite-cli over real files in a temporary folder and checks its exit status, its
# status log and the files it writes.
# Usage: cli_test.sh PATH_TO_QUENLITE_CLI PATH_TO_HOLD_WRITES_LIBRARY
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../support/cli_test_lib.sh"
cli=$(absolute_path "$1")
hold_writes=$(absolute_path "$2")
make_work_dir
cd "$work" || exit 1
export LC_ALL=C.UTF-8

# expect_status WANT COMMAND...: runs the command, output in out.txt and err.txt.
expect_status() {
  local want=$1; shift
  "$@" >out.txt 2>err.txt </dev/null
  local got=$?
  [ "$got" -eq "$want" ] || fail "exit $got, wanted $want: $* ($(head -c 300 err.txt))"
}
# expect_lines FILE <<EOF ... EOF: FILE holds exactly these lines.
expect_lines() {
  if ! diff -u - "$1" >diff.txt; then fail "unexpected lines in $1:"; cat diff.txt; fi
}
expect_bytes() {  # FILE HEX
  local got
  got=$(od -An -tx1 -v "$1" 2>/dev/null | tr -d ' \n')
  [ "$got" = "$2" ] || fail "$1 holds ${got:-nothing}, wanted $2"
}

sjis_nihongo=$'\x93\xfa\x96\x7b\x8c\xea'   # 日本語 in Shift-JIS
gbk_nihongo_hex=c8d5b1bed55a                # the same in GBK

# --help, --list-code-pages
expect_status 0 "$cli" --help
grep -q -- '--exists ask|overwrite|skip|rename' out.txt || fail "--help lacks --exists"
grep -q 'Exit status' out.txt || fail "--help lacks the exit status"
expect_status 0 "$cli" --list-code-pages
grep -q '^932 ' out.txt || fail "code page list lacks 932"
grep -q '^1201 ' out.txt || fail "code page list lacks 1201"
grep -q '^28603' out.txt && fail "code page list holds 28603"

# Usage errors: status 2, a message on stderr, nothing written.
mkdir -p usage/a usage/b && printf 'x' >usage/f.txt
while IFS= read -r args; do
  # shellcheck disable=SC2086
  expect_status 2 "$cli" $args
  [ -s err.txt ] || fail "no message for: $args"
done <<'EOF'

--bogus usage/f.txt
--format-to kra --tags-to html usage/f.txt
--upper --lower usage/f.txt
--from-cp 28603 usage/f.txt
--to-cp nonsense usage/f.txt
--exists maybe usage/f.txt
--no-content-conversion --from-cp 932 usage/f.txt
usage/a
usage/a usage/b -d out
usage/a usage/f.txt -d out
usage/f.txt usage/a/f.txt
-d
EOF
[ -e usage/_quenlite_f.txt ] && fail "a usage error wrote a file"
# An option that takes one of some words names them all when given another.
while IFS='|' read -r args message; do
  # shellcheck disable=SC2086
  expect_status 2 "$cli" $args
  grep -qF -- "$message" err.txt || fail "for $args: $(head -c 300 err.txt), wanted $message"
done <<'EOF'
--format-from x usage/f.txt|--format-from takes auto, kra or lrc
--format-to=plain2 usage/f.txt|--format-to takes plain, kra or lrc
--tags-from none usage/f.txt|--tags-from takes auto, html, bbs or brackets
--tags-to auto usage/f.txt|--tags-to takes none, html, bbs or brackets
--exists maybe usage/f.txt|--exists takes ask, overwrite, skip or rename
EOF
for args in "--format-from auto" "--format-from kra" "--format-from lrc" "--format-to plain" \
            "--format-to=kra" "--format-to lrc" "--tags-from auto" "--tags-from html" \
            "--tags-from bbs" "--tags-from=brackets" "--tags-to none" "--tags-to html" \
            "--tags-to bbs" "--tags-to brackets" "--exists skip"; do
  # shellcheck disable=SC2086
  expect_status 0 "$cli" -q --exists overwrite $args -d usage/words usage/f.txt
done

# One file, default options: Shift-JIS to GBK beside the source.
mkdir one && printf '%s\r\n' "$sjis_nihongo" >one/song.lrc
expect_status 0 "$cli" one/song.lrc
expect_lines out.txt <<'EOF'
prcoessing "one/song.lrc".
  load file: succeeded.
  check unicode signature: not found.
  translate into unicode: succeeded.
  encode from unicode: succeeded.
  generate dest. filename: "one/_quenlite_song.lrc", succeeded.
  save dest. file: succeeded. (create new)
EOF
expect_bytes one/_quenlite_song.lrc "${gbk_nihongo_hex}0d0a"
[ -s err.txt ] && fail "stderr not empty without a terminal: $(cat err.txt)"

# The destination exists: skipped without a terminal, overwritten or renamed on request.
printf 'old' >one/_quenlite_song.lrc
expect_status 0 "$cli" one/song.lrc
tail -n1 out.txt | grep -qx '  save dest. file: skipped.' || fail "not skipped by default"
expect_bytes one/_quenlite_song.lrc 6f6c64
expect_status 0 "$cli" --exists rename one/song.lrc
tail -n2 out.txt | head -n1 | grep -qx '  save dest. file: succeeded. (renamed)' || fail "not renamed"
tail -n1 out.txt | grep -qx '    written as "one/_quenlite_song (2).lrc".' || fail "rename: file not named"
expect_status 0 "$cli" --exists rename one/song.lrc
expect_bytes "one/_quenlite_song (3).lrc" "${gbk_nihongo_hex}0d0a"
expect_bytes one/_quenlite_song.lrc 6f6c64
expect_status 0 "$cli" --exists overwrite one/song.lrc
tail -n1 out.txt | grep -qx '  save dest. file: succeeded. (overwrite exist)' || fail "not overwritten"
expect_bytes one/_quenlite_song.lrc "${gbk_nihongo_hex}0d0a"

# --exists ask reads its answers from standard input when that is not a terminal: rename to a
# taken name, refuse to overwrite it, then give a free one.
printf 'old' >one/_quenlite_song.lrc
printf 'old' >one/taken.txt
printf 'r\none/taken.txt\nn\none/fresh.txt\n' | "$cli" --exists ask one/song.lrc >out.txt 2>err.txt
[ $? -eq 0 ] || fail "ask: exit status"
expect_bytes one/taken.txt 6f6c64
tail -n2 out.txt | head -n1 | grep -qx '  save dest. file: succeeded. (renamed)' || fail "ask: not renamed"
expect_bytes one/fresh.txt "${gbk_nihongo_hex}0d0a"
grep -q 'File already exists. Do you want to' err.txt || fail "ask: no question"
printf 'r\none/taken.txt\ny\n' | "$cli" --exists ask one/song.lrc >out.txt 2>err.txt
tail -n2 out.txt | head -n1 | grep -qx '  save dest. file: succeeded. (overwrite exist)' || fail "ask: yes"
expect_bytes one/taken.txt "${gbk_nihongo_hex}0d0a"
"$cli" --exists ask one/song.lrc >out.txt 2>err.txt </dev/null  # no answer: left alone
tail -n1 out.txt | grep -qx '  save dest. file: skipped.' || fail "ask without answers"

# -d naming a file; -q prints nothing.
expect_status 0 "$cli" -q -d one/named.txt --to-cp utf-8 one/song.lrc
[ -s out.txt ] && fail "-q printed: $(cat out.txt)"
expect_bytes one/named.txt e697a5e69cace8aa9e0d0a

# Several files: one folder, the batch goes on after a failure, and the status is 1.
mkdir many && printf 'a' >many/a.txt && : >many/empty.txt
expect_status 1 "$cli" -d many/out many/empty.txt many/a.txt many/missing.txt
expect_lines out.txt <<'EOF'
prcoessing "many/empty.txt".
  load file: succeeded.
  check unicode signature: not found.
  translate into unicode: succeeded.
  encode from unicode: succeeded.
  generate dest. filename: "many/out/_quenlite_empty.txt", succeeded.
  save dest. file: succeeded. (create new)
prcoessing "many/a.txt".
  load file: succeeded.
  check unicode signature: not found.
  translate into unicode: succeeded.
  encode from unicode: succeeded.
  generate dest. filename: "many/out/_quenlite_a.txt", succeeded.
  save dest. file: succeeded. (create new)
prcoessing "many/missing.txt".
  load file: failed.
    No such file or directory
EOF
[ -f many/out/_quenlite_empty.txt ] && [ ! -s many/out/_quenlite_empty.txt ] || fail "empty source: no empty destination"

# A folder: LRC to KRA, subfolders mirrored, names beginning with "." skipped, name order.
mkdir -p tree/sub tree/.svn
printf '[ti:T]\r\n[00:01.50]%s\r\n' "$sjis_nihongo" >tree/b.lrc
printf '[00:02.00]x\r\n' >tree/sub/a.lrc
printf 'h' >tree/.svn/h.lrc
expect_status 0 "$cli" -d tree-out --format-to kra tree
grep '^prcoessing' out.txt >processed.txt
expect_lines processed.txt <<'EOF'
prcoessing "tree/b.lrc".
prcoessing "tree/sub/a.lrc".
EOF
expect_bytes tree-out/_quenlite_b.kra "407469746c653d540d0a5b30303a30313a35305d${gbk_nihongo_hex}0d0a"
[ -f tree-out/sub/_quenlite_a.kra ] || fail "subfolder not mirrored"
[ -e tree-out/.svn ] && fail "dot folder converted"
expect_status 0 "$cli" -d tree-flat --no-recursive --no-rename --format-to kra tree
[ -f tree-flat/b.kra ] && [ ! -e tree-flat/sub ] || fail "--no-recursive"

# An unreadable subfolder or source folder is logged with the reason, status 1; the rest of the
# batch is converted. Run as root, the program loses the right to ignore permission bits.
obey=()
[ "$(id -u)" -eq 0 ] && obey=(setpriv --bounding-set=-dac_override,-dac_read_search --)
mkdir -p locked/in/sub && printf 'a' >locked/in/a.txt && printf 'b' >locked/in/sub/b.txt
chmod 000 locked/in/sub
expect_status 1 "${obey[@]}" "$cli" -d locked/out locked/in
grep -A1 '^read folder' out.txt >folder.txt
expect_lines folder.txt <<'EOF'
read folder "locked/in/sub/": failed.
    Permission denied
EOF
[ -f locked/out/_quenlite_a.txt ] || fail "unreadable subfolder: the rest not converted"
chmod 755 locked/in/sub && chmod 000 locked/in
expect_status 1 "${obey[@]}" "$cli" -d locked/out2 locked/in
grep -qx 'read folder "locked/in/": failed.' out.txt || fail "unreadable source folder: $(cat out.txt)"
chmod 755 locked/in

# Converted into its own folder, a result never replaces a source not read yet, and names
# with control characters are escaped in the log.
mkdir same && printf '[00:01.00]from lrc\r\n' >same/a.lrc && printf 'original\r\n' >same/a.txt
expect_status 0 "$cli" --no-rename --format-to plain --exists overwrite -d same same
expect_bytes same/a.txt 6f726967696e616c0d0a
expect_bytes "same/a (2).txt" 66726f6d206c72630d0a
grep -qx '    "same/a.txt" is a source of this batch not read yet; written as "same/a (2).txt".' \
  out.txt || fail "source kept: no note: $(cat out.txt)"
mkdir ctl && printf 'x' >"ctl/a"$'\e'"[2J.txt"
expect_status 0 "$cli" -d ctl/out ctl
grep -qx 'prcoessing "ctl/a\\x1b\[2J.txt".' out.txt || fail "control character not escaped"
LC_ALL=C grep -q $'\e' out.txt && fail "control character reached the log"

# A destination that cannot be created fails with status 1 and leaves the blocker alone.
printf 'file' >blocker
expect_status 1 "$cli" -d blocker/sub/ one/song.lrc
tail -n2 out.txt | head -n1 | grep -qx '  save dest. file: failed. (unknown)' || fail "blocked destination"
tail -n1 out.txt | grep -qx '    Not a directory' || fail "blocked destination: no reason"

# A file size limit: the write fails, the old file stays, no partial file, status 1.
mkdir limit && head -c 40000 /dev/zero | tr '\0' 'a' >limit/big.txt && printf 'old' >limit/_quenlite_big.txt
( ulimit -f 8; "$cli" --exists overwrite limit/big.txt >out.txt 2>err.txt </dev/null )
[ $? -eq 1 ] || fail "file size limit: exit status"
tail -n2 out.txt | head -n1 | grep -qx '  save dest. file: failed. (write)' || fail "file size limit: log"
tail -n1 out.txt | grep -qx '    File too large' || fail "file size limit: no reason"
expect_bytes limit/_quenlite_big.txt 6f6c64
[ "$(ls -A limit | tr '\n' ' ')" = "_quenlite_big.txt big.txt " ] || fail "left behind: $(ls -A limit)"

# A log that cannot be written (a full disk, a closed standard output) fails the run.
for out in /dev/full closed; do
  if [ "$out" = closed ]; then "$cli" --exists overwrite one/song.lrc >&- 2>err.txt </dev/null
  else "$cli" --exists overwrite one/song.lrc >"$out" 2>err.txt </dev/null; fi
  rc=$?
  [ "$rc" -eq 1 ] || fail "log to $out: exit $rc"
  grep -q '^quenlite-cli: write error: ' err.txt || fail "log to $out: no message: $(cat err.txt)"
done

# Two batches writing the same names into one folder at once, several times over: every
# file of both arrives under a name of its own, and no temporary file is left.
mkdir -p race/a race/b
for i in $(seq -w 1 1500); do printf 'a%s' "$i" >"race/a/f$i.txt"; printf 'b%s' "$i" >"race/b/f$i.txt"; done
for i in $(seq -w 1 1500); do printf 'a%s\nb%s\n' "$i" "$i"; done | sort >race/want.txt
for round in 1 2 3 4; do
  rm -rf race/out
  "$cli" -q --exists rename -d race/out race/a </dev/null & pa=$!
  "$cli" -q --exists rename -d race/out race/b </dev/null & pb=$!
  wait "$pa"; ra=$?
  wait "$pb"; rb=$?
  [ "$ra" -eq 0 ] && [ "$rb" -eq 0 ] || fail "race round $round: exit $ra and $rb"
  for f in race/out/*; do cat "$f"; echo; done | sort >race/got.txt
  cmp -s race/want.txt race/got.txt ||
    fail "race round $round: $(comm -23 race/want.txt race/got.txt | wc -l) files lost"
  [ -z "$(ls -A race/out | grep '^\.')" ] || fail "race round $round: temporary files left"
done

# --exists overwrite keeps what is not a regular file what it is: a device or a named pipe is
# written where it is, a link is followed, a dangling link and a loop are refused with a reason.
mkdir kinds && printf 'x' >kinds/a.txt && mkfifo kinds/_quenlite_pipe.txt && printf 'x' >kinds/pipe.txt
# As root a fault here could replace the system's /dev/null, so the link then names a null
# device of our own; others cannot replace /dev/null whatever the program does.
null_device=/dev/null
[ "$(id -u)" -eq 0 ] && mknod kinds/own_null c 1 3 && null_device=$PWD/kinds/own_null
ln -s "$null_device" kinds/_quenlite_null.txt && printf 'x' >kinds/null.txt
ln -s nowhere/x.txt kinds/_quenlite_dangling.txt && printf 'x' >kinds/dangling.txt
ln -s _quenlite_loop.txt kinds/_quenlite_loop.txt && printf 'x' >kinds/loop.txt
[ "$(id -u)" -eq 0 ] && mknod kinds/_quenlite_a.txt c 1 3  # the null device, of our own making
timeout 20 cat kinds/_quenlite_pipe.txt >kinds/from_pipe &
reader=$!
expect_status 1 "$cli" --exists overwrite -d kinds kinds/a.txt kinds/pipe.txt kinds/null.txt \
  kinds/dangling.txt kinds/loop.txt
wait "$reader"
[ "$(cat kinds/from_pipe)" = x ] || fail "kinds: the pipe's reader got '$(cat kinds/from_pipe)'"
[ -p kinds/_quenlite_pipe.txt ] || fail "kinds: the named pipe was replaced"
[ -L kinds/_quenlite_null.txt ] && [ -c "$null_device" ] || fail "kinds: the link to a device was replaced"
[ "$(id -u)" -ne 0 ] || [ -c kinds/_quenlite_a.txt ] || fail "kinds: the device node was replaced"
[ "$(readlink kinds/_quenlite_dangling.txt)" = nowhere/x.txt ] || fail "kinds: dangling link replaced"
[ -L kinds/_quenlite_loop.txt ] || fail "kinds: the loop was replaced"
[ "$(grep -c '^  save dest. file: succeeded. (overwrite exist)$' out.txt)" -eq 3 ] ||
  fail "kinds: not three overwritten: $(cat out.txt)"
grep -qx '    Not writing through dangling symlink' out.txt || fail "kinds: dangling link: no reason"
grep -qx '    Too many levels of symbolic links' out.txt || fail "kinds: loop: no reason"
[ -z "$(ls -A kinds | grep '^\.')" ] || fail "kinds: left behind: $(ls -A kinds)"

# Run as the super-user, an overwritten file keeps its owner and permissions, so that its owner
# can still read it; a file whose write bits say no is not replaced, whoever runs the batch.
if [ "$(id -u)" -eq 0 ]; then
  mkdir owned && printf 'x' >owned/a.txt && printf 'old' >owned/_quenlite_a.txt
  chown 4242:4343 owned/_quenlite_a.txt && chmod 600 owned/_quenlite_a.txt
  expect_status 0 "$cli" --exists overwrite owned/a.txt
  [ "$(stat -c '%u:%g %a' owned/_quenlite_a.txt)" = '4242:4343 600' ] ||
    fail "owner lost: $(stat -c '%u:%g %a' owned/_quenlite_a.txt)"
fi
mkdir protected && printf 'x' >protected/a.txt && printf 'old' >protected/_quenlite_a.txt
chmod 444 protected/_quenlite_a.txt
expect_status 1 "$cli" --exists overwrite protected/a.txt
tail -n1 out.txt | grep -qx '    Permission denied' || fail "write-protected: $(tail -n2 out.txt)"
expect_bytes protected/_quenlite_a.txt 6f6c64

# Signals while a file is being written: the write is held (a preloaded library makes writes in
# sig/out wait for the file "release") until the check has seen the temporary file and sent
# the signal. Every ending signal removes it and ends the run by that signal.
mkdir -p sig/src && for i in 1 2 3; do printf 'song %s' "$i" >"sig/src/s$i.txt"; done
# run_held ARGS...: quenlite-cli in the background over sig/src into sig/out, writes held.
run_held() {
  rm -rf sig/out release && mkdir sig/out
  OQ_HOLD_WRITES_IN="$work/sig/out" OQ_HOLD_UNTIL="$work/release" LD_PRELOAD="$hold_writes" \
    "$@" -q -d sig/out sig/src </dev/null &
  pid=$!
  local end=$((SECONDS + 30))
  until compgen -G 'sig/out/.[!.]*' >/dev/null; do
    [ $SECONDS -lt $end ] && kill -0 "$pid" 2>/dev/null || return 1
  done
}
for sig in INT TERM HUP QUIT; do
  # A background job of a script ignores SIGINT and SIGQUIT unless told otherwise.
  if ! run_held env --default-signal=INT,QUIT bash -c 'ulimit -c 0; exec "$0" "$@"' "$cli"; then
    fail "SIG$sig: the temporary file was never seen"
    touch release
    wait "$pid"
    continue
  fi
  kill -"$sig" "$pid"
  { wait "$pid"; } 2>/dev/null; rc=$?
  [ "$rc" -eq $((128 + $(kill -l "$sig"))) ] || fail "SIG$sig: exit $rc"
  [ -z "$(ls -A sig/out)" ] || fail "SIG$sig: left behind: $(ls -A sig/out)"
done
# Started by nohup, a hang-up changes nothing: the batch writes every file.
if run_held nohup "$cli"; then
  kill -HUP "$pid"
  touch release
  { wait "$pid"; } 2>/dev/null; rc=$?
  [ "$rc" -eq 0 ] || fail "nohup: a hang-up ended the batch with exit $rc"
  [ "$(ls -A sig/out | tr '\n' ' ')" = "_quenlite_s1.txt _quenlite_s2.txt _quenlite_s3.txt " ] ||
    fail "nohup: wrote $(ls -A sig/out)"
else
  fail "nohup: the temporary file was never seen"
  touch release
  wait "$pid"
fi
rm -rf sig

# On a terminal the progress bar goes to standard error.

if script -qec "'$cli' -q --exists overwrite one/song.lrc" /dev/null >tty.txt 2>&1; then
  grep -q '\[#*' tty.txt && grep -q '1/1' tty.txt || fail "no progress bar on a terminal"
fi

finish "all quenlite-cli checks passed"
