#!/usr/bin/env bash
# Times `qmw import-twee` of a generated Twee story of 10,000 passages and 30,000 links beside
# `qmw resave` of the document that import makes, side by side in one hyperfine run: the
# import (reading the Twee, making every space, text, link and keyword, and saving) must take
# less than 4 times the resave (loading and saving the same document). Prints the figures and
# the ratio; exits 1 when the goal is missed.
# Usage: bench/twee_bench.sh [BUILD_DIR]   (default: build; qmw should be an optimised build)
set -euo pipefail

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$top/build}" && pwd)"
qmw="$build/qmw"
work="$build/twee-bench"

for tool in hyperfine awk; do
  command -v "$tool" >/dev/null || { echo "twee_bench: $tool is missing (./setup.sh installs hyperfine)" >&2; exit 2; }
done
[ -x "$qmw" ] || { echo "twee_bench: no qmw in $build; build it first" >&2; exit 2; }
"$qmw" help import-twee >/dev/null 2>&1 || { echo "twee_bench: this qmw has no import-twee command" >&2; exit 2; }
mkdir -p "$work"

passages=10000
links_per_passage=3
story="$work/story.twee"

# The story: StoryTitle, StoryData, then passages "Room N" with a few lines of text, three
# links each (the three forms, to rooms spread over the story), a tag or two and a position.
awk -v passages="$passages" -v links="$links_per_passage" 'BEGIN {
  srand(1)
  print ":: StoryTitle\nGenerated story\n"
  print ":: StoryData\n{\n  \"ifid\": \"6B1C4B1E-0000-4000-8000-000000000001\",\n  \"start\": \"Room 0\"\n}\n"
  for (i = 0; i < passages; i++) {
    printf ":: Room %d [%s%s] {\"position\":\"%d,%d\"}\n", i, (i % 2 ? "odd" : "even"), (i % 7 ? "" : " seventh"),
      (i % 100) * 125, int(i / 100) * 125
    print "You stand in room " i ". The walls are lined with shelves of old books and the air smells of dust."
    print "A draught comes from somewhere; a clock ticks in the next room."
    for (k = 0; k < links; k++) {
      target = int(rand() * passages)
      if (k == 0) printf "Take the [[door to room %d->Room %d]].\n", target, target
      else if (k == 1) printf "Or go back to [[Room %d<-the room %d]].\n", target, target
      else printf "[[Room %d]]\n", target
    }
    print ""
  }
}' > "$story"
echo "story: $passages passages, $((passages * links_per_passage)) links, $(wc -c < "$story") bytes"

q() { printf '%q' "$1"; }
imported="$work/imported.qmw"
resaved="$work/resaved.qmw"

# The import must succeed and make every link, or the times say nothing.
report="$("$qmw" import-twee "$imported" "$story")" || { echo "twee_bench: the import failed:" >&2; echo "$report" >&2; exit 2; }
echo "$report" | grep -q "^links: $((passages * links_per_passage))$" ||
  { echo "twee_bench: the import did not make every link:" >&2; echo "$report" >&2; exit 2; }
"$qmw" resave "$imported" "$resaved" >/dev/null
echo "document: $(wc -c < "$imported") bytes"

hyperfine --style basic --warmup 2 --min-runs 10 \
  --export-json "$work/twee.json" --export-markdown "$work/twee.md" \
  "$(q "$qmw") import-twee $(q "$imported") $(q "$story")" \
  "$(q "$qmw") resave $(q "$imported") $(q "$resaved")"

mapfile -t means < <(awk -F': *' '/"mean":/ { gsub(/[ ,]/, "", $2); print $2 }' "$work/twee.json")
echo
echo "=== Twee import against the goal ==="
awk -v a="${means[0]}" -v b="${means[1]}" 'BEGIN {
  ratio = a / b
  printf "%-52s %9.1f ms\n", "qmw import-twee (10,000 passages, 30,000 links)", a * 1000
  printf "%-52s %9.1f ms\n", "qmw resave of the document it makes", b * 1000
  printf "%-52s %8.2fx  (goal < 4x)  %s\n", "ratio", ratio, (ratio < 4 ? "met" : "MISSED")
  exit (ratio < 4 ? 0 : 1)
}'
