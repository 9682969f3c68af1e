#!/usr/bin/env bash
# Times the HTML export of the largest generated document (32,767 spaces) against the floor
# of the machine: `qmw export html` beside `cp -r` of the very tree it wrote, side by side in
# one hyperfine run, for a tree of fan-out 8 and for a flat root. Prints the ratios against
# the goal (the export within 3 times the copy); exits 1 when one is missed.
# Usage: bench/export_bench.sh [BUILD_DIR]   (default: build; qmw should be an optimised build)
set -euo pipefail

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$top/build}" && pwd)"
qmw="$build/qmw"
work="$build/export-bench"
template="$top/resources/Template/templ.htm"
goal=3

for tool in hyperfine cp awk; do
  command -v "$tool" >/dev/null || { echo "export_bench: $tool is missing (./setup.sh installs hyperfine)" >&2; exit 2; }
done
[ -x "$qmw" ] || { echo "export_bench: no qmw in $build; build it first" >&2; exit 2; }
mkdir -p "$work"

# The format's limits: 32,767 spaces and as many links, about 20 MB of text; made again only
# when qmw is newer than the file.
generate() {
  local shape="$1"
  local file="$work/$shape-32767.qmw"
  if [ ! -e "$file" ] || [ "$qmw" -nt "$file" ]; then
    echo "generating $shape-32767"
    "$qmw" generate --spaces 32767 --links 32767 --keywords 1000 --text-bytes 20000000 --shape "$shape" --seed 1 \
      "$file" >/dev/null
  fi
}

q() { printf '%q' "$1"; }

# bench SHAPE: the export into a fresh directory beside the copy of what it wrote.
bench() {
  local shape="$1"
  local file="$work/$shape-32767.qmw" out="$work/$shape-site" copy="$work/$shape-copy"
  generate "$shape"
  rm -rf "$out" "$copy"
  "$qmw" export html "$file" "$out" --template "$template" >/dev/null ||
    { echo "export_bench: qmw export html failed on $file" >&2; exit 2; }
  echo "$shape: $(find "$out" -type f | wc -l) files, $(du -sh "$out" | cut -f1)"
  hyperfine --style basic --warmup 1 --min-runs 5 \
    --export-json "$work/$shape.json" --export-markdown "$work/$shape.md" \
    --prepare "rm -rf $(q "$out")" "$(q "$qmw") export html $(q "$file") $(q "$out") --template $(q "$template")" \
    --prepare "rm -rf $(q "$copy")" "cp -r $(q "$out") $(q "$copy")"
}

bench tree
bench flat

# The mean times of a run, in command order (hyperfine writes one "mean" per command).
means() { awk -F': *' '/"mean":/ { gsub(/[ ,]/, "", $2); print $2 }' "$work/$1.json"; }

missed=0
echo
echo "=== HTML export against the goal ==="
printf '%-48s %12s %12s %8s %7s  %s\n' "measure" "qmw" "cp -r" "ratio" "goal" "result"
row() {
  local label="$1" name="$2"
  local -a m
  mapfile -t m < <(means "$name")
  awk -v label="$label" -v a="${m[0]}" -v b="${m[1]}" -v goal="$goal" 'BEGIN {
    ratio = a / b
    printf "%-48s %9.1f ms %9.1f ms %7.2fx %6sx  %s\n", label, a * 1000, b * 1000, ratio, "<=" goal, (ratio <= goal ? "met" : "MISSED")
    exit (ratio <= goal ? 0 : 1)
  }' || missed=1
}
row "export 32,767 spaces, fan-out 8 (tree)" tree
row "export 32,767 spaces, flat root" flat
rm -rf "$work"/*-copy
echo "(hyperfine's tables: $work/*.md)"
exit $missed
