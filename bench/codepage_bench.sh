#!/usr/bin/env bash
# One 100 MB Shift-JIS lyric file converted to UTF-8: our conversion (read the whole file, decode
# 932, encode 65001, write, as the batch does for one file) against iconv on the same file, in
# the same run. Each side runs three times, alternating; the best run of each counts.
# Then the same text as UTF-8 encoded to 932, 936, 949 and 950: ours against iconv and uconv
# (ICU's command-line converter, Debian package icu-devtools), best of three each.
# Usage: BUILD=build-dir bash bench/codepage_bench.sh   (MB=size to change the file size)
set -euo pipefail
build=${BUILD:-build}
prog="$build/bench/codepage_bench"
[ -x "$prog" ] || { echo "codepage_bench not built in $build" >&2; exit 1; }
mb=${MB:-100}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$prog" --generate "$work/in.txt" "$mb"
bytes=$(stat -c %s "$work/in.txt")

# Prints "wall cpu user" seconds of one command.
timed() {
  local t
  t=$( { /usr/bin/env TIMEFORMAT='%R %U %S' bash -c "time $*" ; } 2>&1 >/dev/null | tail -1)
  awk -v r="$t" 'BEGIN { split(r, a, " "); printf "%.3f %.3f %.3f\n", a[1], a[2] + a[3], a[2] }'
}

best_ours_wall=999999; best_ours_cpu=999999; best_iconv_wall=999999; best_iconv_cpu=999999
for run in 1 2 3; do
  read -r w c _ < <(timed "iconv -f CP932 -t UTF-8 '$work/in.txt' > '$work/iconv.txt'")
  best_iconv_wall=$(awk -v a="$w" -v b="$best_iconv_wall" 'BEGIN { print (a < b) ? a : b }')
  best_iconv_cpu=$(awk -v a="$c" -v b="$best_iconv_cpu" 'BEGIN { print (a < b) ? a : b }')
  read -r w c _ < <(timed "'$prog' 932 65001 '$work/in.txt' '$work/ours.txt'")
  best_ours_wall=$(awk -v a="$w" -v b="$best_ours_wall" 'BEGIN { print (a < b) ? a : b }')
  best_ours_cpu=$(awk -v a="$c" -v b="$best_ours_cpu" 'BEGIN { print (a < b) ? a : b }')
done

if cmp -s "$work/iconv.txt" "$work/ours.txt"; then same="identical"; else same="DIFFERENT"; fi
awk -v bytes="$bytes" -v ow="$best_ours_wall" -v oc="$best_ours_cpu" \
    -v iw="$best_iconv_wall" -v ic="$best_iconv_cpu" -v same="$same" 'BEGIN {
  mb = bytes / 1048576
  printf "%.1f MB Shift-JIS -> UTF-8, best of 3 (outputs %s)\n", mb, same
  printf "  iconv:  wall %.3f s  %6.1f MB/s   cpu %.3f s  %6.1f MB/s\n", iw, mb / iw, ic, mb / ic
  printf "  ours:   wall %.3f s  %6.1f MB/s   cpu %.3f s  %6.1f MB/s\n", ow, mb / ow, oc, mb / oc
  printf "  ours / iconv throughput: wall %.2f  cpu %.2f   (goal: at least 0.80)\n", iw / ow, ic / oc
}'
[ "$same" = identical ]

# best_of3 COMMAND: the best "wall cpu user" of three runs. The user time is the converters'
# own work; the rest of the processor time is mostly the kernel clearing fresh pages, which
# varies a great deal on a busy machine.
best_of3() {
  local bw=999999 bc=999999 bu=999999 w c u
  for _ in 1 2 3; do
    read -r w c u < <(timed "$1")
    bw=$(awk -v a="$w" -v b="$bw" 'BEGIN { print (a < b) ? a : b }')
    bc=$(awk -v a="$c" -v b="$bc" 'BEGIN { print (a < b) ? a : b }')
    bu=$(awk -v a="$u" -v b="$bu" 'BEGIN { print (a < b) ? a : b }')
  done
  echo "$bw $bc $bu"
}

utf8="$work/in-utf8.txt"
mv "$work/ours.txt" "$utf8"
rm -f "$work/iconv.txt"
utf8_mb=$(awk -v b="$(stat -c %s "$utf8")" 'BEGIN { printf "%.1f", b / 1048576 }')
have_uconv=1
command -v uconv >/dev/null || have_uconv=0
echo "$utf8_mb MB UTF-8 -> code page, best of 3: MB/s of wall time (of processor time), on the"
echo "UTF-8 size; ratios of processor time and of user time (above 1: ours is faster)"
for cp in 932 936 949 950; do
  # Characters without a match: "?" for us and uconv, left out by iconv -c.
  read -r iw ic iu < <(best_of3 "iconv -c -f UTF-8 -t CP$cp '$utf8' > '$work/iconv.out'")
  read -r ow oc ou < <(best_of3 "'$prog' 65001 $cp '$utf8' '$work/ours.out'")
  line=$(awk -v mb="$utf8_mb" -v cp="$cp" -v iw="$iw" -v ic="$ic" -v iu="$iu" -v ow="$ow" \
             -v oc="$oc" -v ou="$ou" 'BEGIN {
    printf "  %d  ours %6.1f (%6.1f)   iconv %6.1f (%6.1f)  iconv/ours cpu %.2f user %.2f", \
      cp, mb / ow, mb / oc, mb / iw, mb / ic, ic / oc, iu / ou }')
  if [ "$have_uconv" -eq 1 ]; then
    read -r uw uc uu < <(best_of3 "uconv -f UTF-8 -t windows-$cp --callback substitute '$utf8' > '$work/uconv.out'")
    if cmp -s "$work/uconv.out" "$work/ours.out"; then same="identical"; else same="DIFFERENT"; fi
    line+=$(awk -v mb="$utf8_mb" -v uw="$uw" -v uc="$uc" -v uu="$uu" -v oc="$oc" -v ou="$ou" \
                -v same="$same" 'BEGIN {
      printf "   uconv %6.1f (%6.1f)  uconv/ours cpu %.2f user %.2f  (outputs %s)", \
        mb / uw, mb / uc, uc / oc, uu / ou, same }')
  fi
  echo "$line"
done
[ "$have_uconv" -eq 1 ] || echo "  (uconv not installed: Debian package icu-devtools)"
