#!/usr/bin/env bash
# A batch whose destination names all collide: N files (8,000 by default) whose names are Thai
# letters, which GBK cannot hold, so that with --convert-file-names every one of them becomes
# "_quenlite_???.txt" and the batch gives each the next free "NAME (n).EXT". The time must grow
# with N, not with N squared: run it with N=2000 and N=8000 and compare.
# Usage: BUILD=build bash bench/name_collision_bench.sh   (N=... for another count)
set -euo pipefail
build=${BUILD:-build}
cli=$(cd "$build" && pwd)/converter/cli/quenlite-cli
[ -x "$cli" ] || { echo "name_collision_bench: build quenlite-cli first ($cli)" >&2; exit 1; }
n=${N:-8000}
work=$(mktemp -d "${TMPDIR:-/tmp}/name-collision-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8
mkdir -p "$work/src"
# Three Thai consonants (U+0E01 to U+0E2E, 46 of them) make 97,336 different names.
python3 - "$work/src" "$n" <<'PY'
import os, sys
folder, n = sys.argv[1], int(sys.argv[2])
for i in range(n):
    a, b, c = i // (46 * 46), (i // 46) % 46, i % 46
    name = "".join(chr(0x0E01 + k) for k in (a, b, c)) + ".txt"
    with open(os.path.join(folder, name), "wb") as f:
        f.write(b"line %d\r\n" % i)
PY
start=$(date +%s.%N)
"$cli" -q --exists overwrite --convert-file-names --from-cp shift_jis --to-cp gbk \
  -d "$work/out" "$work/src"
end=$(date +%s.%N)
written=$(find "$work/out" -type f | wc -l)
awk -v n="$n" -v w="$written" -v a="$start" -v b="$end" 'BEGIN {
  printf "colliding names: %d files, %d written, %.2f s\n", n, w, b - a }'
