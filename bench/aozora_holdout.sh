#!/usr/bin/env bash
# Ruby accuracy of Auto notation (`orvi-cli notate --to verify`) on the Aozora sentences the
# reading model holds out: the first AOZORA_LINES (20,000) sentences of
# aozora/ruby-sentences.tsv.xz under EVAL_DIR. Prints ruby_accuracy.py's report (sentences,
# rubies scored, unaligned sentences, word accuracy, ruby CER); takes a few seconds.
# Usage: bench/aozora_holdout.sh [--show N]   (--show N also lists N wrong rubies)
# Environment: BUILD (default: build), EVAL_DIR (default: shared/eval beside the checkout or
# its parent), AOZORA_LINES. Without the sentences it says so and exits 0.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
cli=$orvi_cli
lines=${AOZORA_LINES:-20000}
sentences="$eval_dir/aozora/ruby-sentences.tsv.xz"
scorer="$eval_dir/ruby_accuracy.py"
show=()
while [ $# -gt 0 ]; do
  case "$1" in
    --show) [ $# -ge 2 ] || { echo "aozora_holdout: --show needs a number" >&2; exit 2; }
            show=(--show "$2"); shift 2 ;;
    *) echo "usage: bench/aozora_holdout.sh [--show N]" >&2; exit 2 ;;
  esac
done
[[ "$lines" =~ ^[1-9][0-9]*$ ]] || { echo "aozora_holdout: AOZORA_LINES must be a positive number" >&2; exit 2; }
need_built aozora_holdout "$cli"
if [ ! -f "$sentences" ] || [ ! -f "$scorer" ]; then
  echo "aozora_holdout: no Aozora sentences or ruby_accuracy.py in $eval_dir (skipped)"
  exit 0
fi
tmp=$(mktemp -d "${TMPDIR:-/tmp}/aozora_holdout.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
# The file starts with two comment lines, then the sentences in random order.
xz -dc "$sentences" | head -n $((lines + 2)) > "$tmp/held-out.tsv" || true
cmd=("$cli" notate)
# The sentences are plain text; a build that can read its input as such is told so.
if printf '日本\n' | "$cli" notate --from plain --to verify >/dev/null 2>&1; then
  cmd+=(--from plain)
fi
cmd+=(--to verify)
echo "command: ${cmd[*]}"
python3 -B "$scorer" "${show[@]}" "$tmp/held-out.tsv" -- "${cmd[@]}"
