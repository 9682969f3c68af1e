#!/usr/bin/env bash
# Times the HTML export of the largest generated document (32,767 spaces) from the desktop
# program's export dialog, with the placard, against `qmw export html` on the same document
# and template, side by side in one hyperfine run. The dialog is driven offscreen by
# export_dialog_driver (bench/export_dialog_driver.cpp). Both runs load the document first.
# Prints the ratio against the goal (the dialog within 1.2 times qmw); exits 1 when missed.
# Usage: bench/export_dialog_bench.sh [BUILD_DIR]   (default: build; an optimised build)
set -euo pipefail

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$top/build}" && pwd)"
qmw="$build/qmw"
driver="$build/bench/export_dialog_driver"
work="$build/export-dialog-bench"
template="$top/resources/Template/templ.htm"
goal=1.2

for tool in hyperfine awk; do
  command -v "$tool" >/dev/null || { echo "export_dialog_bench: $tool is missing (./setup.sh installs hyperfine)" >&2; exit 2; }
done
for program in "$qmw" "$driver"; do
  [ -x "$program" ] || { echo "export_dialog_bench: no $program; build it first" >&2; exit 2; }
done
mkdir -p "$work"

file="$work/tree-32767.qmw"
if [ ! -e "$file" ] || [ "$qmw" -nt "$file" ]; then
  echo "generating tree-32767"
  "$qmw" generate --spaces 32767 --links 32767 --keywords 1000 --text-bytes 20000000 --shape tree --seed 1 \
    "$file" >/dev/null
fi

q() { printf '%q' "$1"; }
cli_out="$work/cli-site" dialog_out="$work/dialog-site"

# Both write the same tree.
rm -rf "$cli_out" "$dialog_out"
"$qmw" export html "$file" "$cli_out" --template "$template" >/dev/null
QT_QPA_PLATFORM=offscreen "$driver" "$file" "$dialog_out" "$template" 2>/dev/null ||
  { echo "export_dialog_bench: the dialog's export failed or showed an alert" >&2; exit 2; }
diff -r "$cli_out" "$dialog_out" >/dev/null || { echo "export_dialog_bench: the two exports differ" >&2; exit 2; }
echo "tree-32767: $(find "$cli_out" -type f | wc -l) files, $(du -sh "$cli_out" | cut -f1)"

hyperfine --style basic --warmup 1 --min-runs 10 \
  --export-json "$work/dialog.json" --export-markdown "$work/dialog.md" \
  --prepare "rm -rf $(q "$cli_out")" "$(q "$qmw") export html $(q "$file") $(q "$cli_out") --template $(q "$template")" \
  --prepare "rm -rf $(q "$dialog_out")" \
  "QT_QPA_PLATFORM=offscreen $(q "$driver") $(q "$file") $(q "$dialog_out") $(q "$template") 2>/dev/null"

# The mean and the fastest run of each command, in command order.
stat() { awk -F': *' -v key="\"$1\"$" '$1 ~ key { gsub(/[ ,]/, "", $2); print $2 }' "$work/dialog.json"; }
mapfile -t m < <(stat mean)
mapfile -t f < <(stat min)
echo
echo "=== HTML export from the dialog against qmw ==="
printf '%-48s %12s %12s %8s %7s  %s\n' "measure" "qmw" "dialog" "ratio" "goal" "result"
awk -v a="${m[0]}" -v b="${m[1]}" -v fa="${f[0]}" -v fb="${f[1]}" -v goal="$goal" 'BEGIN {
  ratio = b / a
  printf "%-48s %9.1f ms %9.1f ms %7.2fx %6sx  %s\n", "export 32,767 spaces, fan-out 8, HTML (mean)", a * 1000, b * 1000,
         ratio, "<=" goal, (ratio <= goal ? "met" : "MISSED")
  printf "%-48s %9.1f ms %9.1f ms %7.2fx\n", "the same, fastest runs", fa * 1000, fb * 1000, fb / fa
  exit (ratio <= goal ? 0 : 1)
}'
