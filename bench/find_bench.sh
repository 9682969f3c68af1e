#!/usr/bin/env bash
# Times Find over the largest document against the floor of the machine: `qmw find` of a term
# that occurs nowhere over a generated document with about 20 MB of text, beside `grep -c -F`
# of the same term over the same texts written into one plain file, and again with a keyword
# filter and margin notes on; `qmw check` (the load alone) runs beside them to show what the
# search itself costs. One hyperfine run; prints the ratios against the goals (1.5 times grep,
# 2 times with keyword and notes) and exits 1 when one is missed.
# Usage: bench/find_bench.sh [BUILD_DIR]   (default: build; qmw should be an optimised build)
set -euo pipefail

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$top/build}" && pwd)"
qmw="$build/qmw"
work="$build/find-bench"

for tool in hyperfine grep python3; do
  command -v "$tool" >/dev/null || { echo "find_bench: $tool is missing (./setup.sh installs hyperfine)" >&2; exit 2; }
done
[ -x "$qmw" ] || { echo "find_bench: no qmw in $build; build it first" >&2; exit 2; }
for command in find read; do
  "$qmw" "$command" --help >/dev/null 2>&1 || { echo "find_bench: this qmw has no \"$command\" command" >&2; exit 2; }
done
mkdir -p "$work"

document="$work/find-32767.qmw"
texts="$work/find-32767-texts.txt"
reading="$work/find-32767.rdg"
term="zqxjkwv"

if [ ! -e "$document" ] || [ "$qmw" -nt "$document" ]; then
  echo "generating $document"
  "$qmw" generate --spaces 32767 --links 32767 --text-bytes 20000000 --seed 1 "$document" >/dev/null
  rm -f "$texts" "$reading"
fi

# The texts, one after the other in one plain file, and the name of the keyword that the most
# spaces carry (the filter that passes over the fewest spaces).
keyword="$work/find-32767-keyword.txt"
if [ ! -e "$texts" ] || [ ! -e "$keyword" ]; then
  "$qmw" info --json "$document" | python3 -c '
import json, sys
info = json.load(sys.stdin)
with open(sys.argv[1], "w", encoding="utf-8") as out:
    for space in info["spaces"]:
        out.write(space["text"])
        out.write("\n")
best = max(info["keywords"], key=lambda k: len(k["spaces"]))
with open(sys.argv[2], "w", encoding="utf-8") as out:
    out.write(best["name"])
' "$texts" "$keyword"
fi
keyword_name="$(cat "$keyword")"

# A reading with a margin note on every space. qmw read saves a reading with one note; its
# note record is then repeated for every space of the document, with that space's identity and
# a text of its own (the records as the reading file keeps them: 170 bytes, little-endian, the
# text, its zero and one more zero after each).
if [ ! -e "$reading" ]; then
  printf ':note margin note\n:save-reading %s\n:quit\n' "$reading" >"$work/find-32767-note.txt"
  "$qmw" read "$document" --script "$work/find-32767-note.txt" >/dev/null
  [ -e "$reading" ] || { echo "find_bench: qmw read did not write $reading" >&2; exit 2; }
  "$qmw" info --json "$document" | python3 -c '
import json, struct, sys
path = sys.argv[1]
data = open(path, "rb").read()
history = struct.unpack_from("<h", data, 332)[0]
notes = struct.unpack_from("<h", data, 336)[0]
at = 532 + 74 * history
for _ in range(10):
    in_use, entries = struct.unpack_from("<hh", data, at + 28)
    at += 36 + (74 * entries if in_use else 0)
template = None
for _ in range(notes):
    record = data[at:at + 170]
    size = struct.unpack_from("<I", record, 34)[0]
    at += 170 + (size + 1 if struct.unpack_from("<h", record, 4)[0] else 0)
    if struct.unpack_from("<h", record, 4)[0]:
        template = record
log = data[at:]
assert template is not None, "the saved reading holds no note"
spaces = json.load(sys.stdin)["spaces"]
out = bytearray(data[:532])
struct.pack_into("<h", out, 336, len(spaces))
out += data[532:532 + 74 * history]
out += data[532 + 74 * history:532 + 74 * history + 360]
for space in spaces:
    text = ("margin note %d on the winter road, with a lantern and a story" % space["index"]).encode("ascii")
    creator = space["creator"].encode("latin-1")
    record = bytearray(template)
    struct.pack_into("<I", record, 6, space["id"])
    record[10:18] = bytes([len(creator)]) + creator + bytes(7 - len(creator))
    struct.pack_into("<I", record, 34, len(text) + 1)
    out += record + text + bytes(2)
out += log
open(path, "wb").write(out)
' "$reading"
fi

# The term must occur nowhere, or the comparison says nothing.
[ "$(grep -c -F "$term" "$texts" || true)" = "0" ] || { echo "find_bench: $term occurs in the texts" >&2; exit 2; }
[ -z "$("$qmw" find "$document" "$term")" ] || { echo "find_bench: qmw find found $term" >&2; exit 2; }
[ -z "$("$qmw" find "$document" "$term" --keyword "$keyword_name" --notes "$reading")" ] ||
  { echo "find_bench: qmw find found $term with keyword and notes" >&2; exit 2; }

echo "document: $(wc -c <"$document") bytes; texts: $(wc -c <"$texts") bytes; keyword: $keyword_name"

q() { printf '%q' "$1"; }

# grep exits 1 when it counts nothing, so failures are ignored; the checks above stand for them.
hyperfine --style basic --warmup 3 --min-runs 20 --shell=none --ignore-failure \
  --export-json "$work/find.json" --export-markdown "$work/find.md" \
  -n "grep -c -F" "grep -c -F $term $(q "$texts")" \
  -n "qmw find" "$(q "$qmw") find $(q "$document") $term" \
  -n "qmw find --keyword --notes" \
  "$(q "$qmw") find $(q "$document") $term --keyword $(q "$keyword_name") --notes $(q "$reading")" \
  -n "qmw check (load alone)" "$(q "$qmw") check $(q "$document")"

python3 - "$work/find.json" <<'PY'
import json, sys
results = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
grep = results["grep -c -F"]
load = results["qmw check (load alone)"]
missed = False
for name, goal in (("qmw find", 1.5), ("qmw find --keyword --notes", 2.0)):
    ratio = results[name] / grep
    search = results[name] - load
    verdict = "ok" if ratio <= goal else "MISSED"
    missed |= ratio > goal
    print(f"{name}: {results[name] * 1000:.1f} ms = {ratio:.2f} x grep ({grep * 1000:.1f} ms), goal {goal} x: {verdict};"
          f" beyond the load: {search * 1000:.1f} ms")
sys.exit(1 if missed else 0)
PY
