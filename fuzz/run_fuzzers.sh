#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz, writes the seed inputs, and runs every
# target for a bounded time, all at once. Prints one line per target; on a crash, leak, hang or
# failed check it prints the report and the saved input and exits 1.
# Usage: fuzz/run_fuzzers.sh [SECONDS] [BUILD_DIR]   (SECONDS per target, default 20)
set -euo pipefail

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-20}"
build="${2:-$top/build-fuzz}"
per_input_timeout=10
jobs="$(nproc 2>/dev/null || echo 2)"

# The corpus of real material beside the checkout: its pictures, stories and books seed the
# readers of those kinds of file. It is only read, never copied.
corpus_dir="${QM_CORPUS_DIR:-$top/../shared/corpus}"

# target name, seed folder, corpus folder ("-" for none), extra flags. Long books and the
# published story's page are cut to -max_len by libFuzzer.
targets=(
  "fuzz_document_reader document -"
  "fuzz_options_parser options - -dict=$top/fuzz/options.dict"
  "fuzz_reading_file reading -"
  "fuzz_template template -"
  "fuzz_twee_reader twee twee -max_len=30000"
  "fuzz_bitmap bitmap bmp"
  "fuzz_twine_html twine twee -max_len=65536"
  "fuzz_text_import text text -max_len=40000"
  "fuzz_query query -"
  "fuzz_styled_text clipboard-text -"
  "fuzz_writing_spaces clipboard-spaces -"
  "fuzz_dib dib -"
)

# Only the targets and the seed maker: the engine is compiled with clang twice (as it is and
# instrumented), warnings as errors; the tests are left to the other builds.
build_targets=(fuzz_seeds)
for entry in "${targets[@]}"; do build_targets+=("${entry%% *}"); done
mkdir -p "$build"
if ! { cmake -S "$top" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
         -DQM_FUZZ=ON -DQM_WERROR=ON -DQM_BENCH=OFF -DQM_ENGINE_ONLY=ON &&
       cmake --build "$build" -j "$jobs" --target "${build_targets[@]}"; } > "$build/build.log" 2>&1; then
  echo "fuzz build failed (clang, -Wall -Wextra -Werror); the end of $build/build.log:"
  grep -E -A4 'error|warning|FAILED' "$build/build.log" | tail -n 60 || tail -n 30 "$build/build.log"
  exit 1
fi
rm -rf "$build/seeds"
if ! "$build/fuzz/fuzz_seeds" "$build/seeds" > "$build/seeds.log" 2>&1; then
  echo "fuzz seeds could not be made:"
  cat "$build/seeds.log"
  exit 1
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=1"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-}${UBSAN_OPTIONS:+:}print_stacktrace=1:halt_on_error=1"

pids=()
notes=()
for entry in "${targets[@]}"; do
  read -r name seeds real extra <<< "$entry"
  corpus="$build/corpus/$name"
  mkdir -p "$corpus" "$build/artifacts"
  rm -f "$build/artifacts/$name-"*
  seed_dirs=("$build/seeds/$seeds")
  note=""
  if [ "$real" != "-" ]; then
    if [ -d "$corpus_dir/$real" ]; then
      seed_dirs+=("$corpus_dir/$real")
    else
      note=" (without the corpus's $real seeds: $corpus_dir/$real is absent)"
    fi
  fi
  notes+=("$note")
  # The outer timeout is a last guard for a target that stops answering its own clock.
  # shellcheck disable=SC2086
  timeout --kill-after=10 $((seconds + 120)) \
    "$build/fuzz/$name" -max_total_time="$seconds" -timeout="$per_input_timeout" -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$name-" $extra "$corpus" "${seed_dirs[@]}" \
      > "$build/$name.log" 2>&1 &
  pids+=($!)
done

# The first line of a report: a sanitizer's or libFuzzer's, or a target's own check.
report_start='^==[0-9]+==|ERROR: |ALARM: |runtime error|differs on its second reading|^fuzz_[a-z_]+: '
# Progress lines, the dictionary, the shadow memory map and the input's hex dump.
report_noise='^#[0-9]+|^"|^INFO:|^###|^(=>| +)0x[0-9a-f]+:|^Shadow|^  [A-Z][a-z ]+:|^0x[0-9a-f]{1,2},'
status=0
for i in "${!targets[@]}"; do
  read -r name _ <<< "${targets[$i]}"
  code=0
  wait "${pids[$i]}" || code=$?
  log="$build/$name.log"
  runs="$(grep -a -o -E '^stat::number_of_executed_units: *[0-9]+' "$log" | grep -o -E '[0-9]+$' || true)"
  inputs="$(find "$build/corpus/$name" -type f | wc -l)"
  if [ "$code" -eq 0 ]; then
    echo "$name: ${runs:-?} inputs in ${seconds} s, no crash, leak or hang (corpus of $inputs inputs)${notes[$i]}"
    continue
  fi
  status=1
  case "$code" in
    70) what="hang: one input ran over ${per_input_timeout} s" ;;
    124|137) what="hang: the run did not end" ;;
    *) what="crash, leak or failed check (exit $code)" ;;
  esac
  echo "$name: FAILED, $what; the report from $log:"
  first="$(grep -a -n -m1 -E "$report_start" "$log" | cut -d: -f1 || true)"
  if [ -n "$first" ]; then
    tail -n +"$first" "$log" | grep -a -v -E "$report_noise" | head -n 50 || true
  else
    tail -n 40 "$log"
  fi
  for artifact in "$build/artifacts/$name-"*; do
    [ -e "$artifact" ] && echo "input saved as $artifact (rerun: $build/fuzz/$name $artifact)"
  done
done
exit $status
