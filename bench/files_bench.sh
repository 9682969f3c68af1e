#!/usr/bin/env bash
# Times loading and saving the largest document against the floor of the machine: `qmw check`
# beside `cat FILE > /dev/null` (and `qmw check --copy-texts`, the load of the desktop's Open,
# which copies the texts, beside them), `qmw resave` beside `dd` writing as many bytes with fsync, and
# the load of 32,767 spaces beside the load of 4,096 (tree and flat shapes), each pair side by
# side in one hyperfine run. Prints the ratios against the goals; exits 1 when one is missed.
# Usage: bench/files_bench.sh [BUILD_DIR]   (default: build; qmw should be an optimised build)
set -euo pipefail

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$top/build}" && pwd)"
qmw="$build/qmw"
work="$build/files-bench"

for tool in hyperfine dd cat awk; do
  command -v "$tool" >/dev/null || { echo "files_bench: $tool is missing (./setup.sh installs hyperfine)" >&2; exit 2; }
done
[ -x "$qmw" ] || { echo "files_bench: no qmw in $build; build it first" >&2; exit 2; }
mkdir -p "$work"

# The format's limits, and about 20 MB of text at 32,767 spaces, every count scaled with the
# spaces so that the 4,096-space documents hold the same per space.
max_spaces=32767
max_keywords=1000
max_text=20000000

# generate NAME SHAPE SPACES: a document with links = spaces, keywords and text in proportion;
# made again only when qmw is newer than the file.
generate() {
  local name="$1" shape="$2" spaces="$3"
  local file="$work/$name.qmw"
  if [ ! -e "$file" ] || [ "$qmw" -nt "$file" ]; then
    echo "generating $name ($spaces spaces, shape $shape)"
    "$qmw" generate --spaces "$spaces" --links "$spaces" --keywords $((max_keywords * spaces / max_spaces)) \
      --text-bytes $((max_text * spaces / max_spaces)) --shape "$shape" --seed 1 "$file" >/dev/null
  fi
}

generate tree-32767 tree "$max_spaces"
generate tree-4096 tree 4096
generate flat-32767 flat "$max_spaces"
generate flat-4096 flat 4096
largest="$work/tree-32767.qmw"

# Every document must load without an alert, or the times say nothing.
for file in "$work"/*.qmw; do
  case "$file" in *resaved*) continue ;; esac
  "$qmw" check "$file" >/dev/null || { echo "files_bench: $file does not load cleanly:" >&2; "$qmw" check "$file" >&2; exit 2; }
done

"$qmw" resave "$largest" "$work/resaved.qmw" >/dev/null
bytes="$(wc -c < "$work/resaved.qmw")"
echo "largest document: $(wc -c < "$largest") bytes; resaved: $bytes bytes"

q() { printf '%q' "$1"; }

# side_by_side NAME COMMAND BASELINE: one hyperfine run of both; exports NAME.json and NAME.md.
side_by_side() {
  local name="$1"
  shift
  hyperfine --style basic --warmup 2 --min-runs 10 \
    --export-json "$work/$name.json" --export-markdown "$work/$name.md" "$@"
}

side_by_side load "$(q "$qmw") check $(q "$largest")" "cat $(q "$largest") > /dev/null" \
  "$(q "$qmw") check --copy-texts $(q "$largest")"
side_by_side save "$(q "$qmw") resave $(q "$largest") $(q "$work/resaved.qmw")" \
  "dd if=/dev/zero of=$(q "$work/dd.out") bs=1048576 count=$bytes iflag=count_bytes conv=fsync status=none"
side_by_side linear-tree "$(q "$qmw") check $(q "$work/tree-32767.qmw")" "$(q "$qmw") check $(q "$work/tree-4096.qmw")"
side_by_side linear-flat "$(q "$qmw") check $(q "$work/flat-32767.qmw")" "$(q "$qmw") check $(q "$work/flat-4096.qmw")"
rm -f "$work/dd.out"

# The mean times of an export, in command order (hyperfine writes one "mean" per command).
means() { awk -F': *' '/"mean":/ { gsub(/[ ,]/, "", $2); print $2 }' "$work/$1.json"; }

missed=0
echo
echo "=== Document files against the goals ==="
printf '%-48s %12s %12s %8s %7s  %s\n' "measure" "qmw" "beside" "ratio" "goal" "result"
# row LABEL EXPORT GOAL [N [shown]]: the first (or the Nth, from 0) command's mean over the
# second's, against GOAL; with "shown" the row is there to be read and misses nothing.
row() {
  local label="$1" export="$2" goal="$3"
  local -a m
  mapfile -t m < <(means "$export")
  local first="${m[${4:-0}]}"
  awk -v label="$label" -v a="$first" -v b="${m[1]}" -v goal="$goal" -v shown="${5:-}" 'BEGIN {
    ratio = a / b
    result = shown == "shown" ? "(shown, not a goal)" : (ratio <= goal ? "met" : "MISSED")
    printf "%-48s %9.1f ms %9.1f ms %7.2fx %6sx  %s\n", label, a * 1000, b * 1000, ratio, "<=" goal, result
    exit (ratio <= goal || shown == "shown" ? 0 : 1)
  }' || missed=1
}
row "load: qmw check vs cat > /dev/null" load 4
row "load copying the texts (the desktop's Open) vs cat" load 4 2 shown
row "save: qmw resave vs dd conv=fsync" save 4
row "load 32,767 vs 4,096 spaces, fan-out 8 (tree)" linear-tree 10
row "load 32,767 vs 4,096 spaces, flat" linear-flat 10
echo "(hyperfine's tables: $work/*.md)"
exit $missed
