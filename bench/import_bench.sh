#!/usr/bin/env bash
# Times `qmw import --several --paragraph` of the longest corpus book beside the same import of
# its first quarter, side by side in one hyperfine run: four times the text must take at most
# five times as long (the split is linear, not quadratic). Each run imports into a new empty
# document, made again before every run.
# Usage: bench/import_bench.sh [BUILD_DIR] [CORPUS_TEXT_DIR]
#   (defaults: build and ../shared/corpus/text; qmw should be an optimised build)
set -euo pipefail

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$top/build}" && pwd)"
books="${2:-$top/../shared/corpus/text}"
qmw="$build/qmw"
work="$build/import-bench"

for tool in hyperfine awk head wc; do
  command -v "$tool" >/dev/null || { echo "import_bench: $tool is missing (./setup.sh installs hyperfine)" >&2; exit 2; }
done
[ -x "$qmw" ] || { echo "import_bench: no qmw in $build; build it first" >&2; exit 2; }
[ -d "$books" ] || { echo "import_bench: no books in $books" >&2; exit 2; }
mkdir -p "$work"

longest=""
longest_bytes=0
for book in "$books"/*; do
  [ -f "$book" ] || continue
  bytes="$(wc -c < "$book")"
  if [ "$bytes" -gt "$longest_bytes" ]; then
    longest="$book"
    longest_bytes="$bytes"
  fi
done
[ -n "$longest" ] || { echo "import_bench: no books in $books" >&2; exit 2; }

quarter="$work/quarter.txt"
head -c $((longest_bytes / 4)) "$longest" > "$quarter"
echo "longest book: $(basename "$longest"), $longest_bytes bytes; quarter: $(wc -c < "$quarter") bytes"

q() { printf '%q' "$1"; }
full_doc="$work/full.qmw"
quarter_doc="$work/quarter.qmw"

# The imports must succeed, or the times say nothing.
for pair in "$longest:$full_doc" "$quarter:$quarter_doc"; do
  "$qmw" new "${pair#*:}" >/dev/null
  "$qmw" import --several --paragraph --yes "${pair%%:*}" "${pair#*:}" >/dev/null ||
    { echo "import_bench: the import of ${pair%%:*} failed" >&2; exit 2; }
done

hyperfine --style basic --warmup 1 --min-runs 10 \
  --prepare "$(q "$qmw") new $(q "$full_doc") >/dev/null && $(q "$qmw") new $(q "$quarter_doc") >/dev/null" \
  --export-json "$work/import.json" --export-markdown "$work/import.md" \
  "$(q "$qmw") import --several --paragraph --yes $(q "$longest") $(q "$full_doc")" \
  "$(q "$qmw") import --several --paragraph --yes $(q "$quarter") $(q "$quarter_doc")"

mapfile -t means < <(awk -F': *' '/"mean":/ { gsub(/[ ,]/, "", $2); print $2 }' "$work/import.json")
echo
echo "=== Import against the goal ==="
awk -v a="${means[0]}" -v b="${means[1]}" -v bytes="$longest_bytes" -v qbytes="$(wc -c < "$quarter")" 'BEGIN {
  ratio = a / b
  printf "%-52s %9.1f ms\n", "import --several --paragraph, whole book", a * 1000
  printf "%-52s %9.1f ms\n", "import --several --paragraph, its first quarter", b * 1000
  printf "text %.2fx, time %.2fx (goal: at most 5x)  %s\n", bytes / qbytes, ratio, (ratio <= 5 ? "met" : "MISSED")
  exit (ratio <= 5 ? 0 : 1)
}'
