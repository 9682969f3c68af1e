#!/usr/bin/env bash
# Sets the machine up, checks that the folders include one another only downwards, builds
# everything with warnings as errors, runs every test, then builds the engine tests again with
# AddressSanitizer and UndefinedBehaviorSanitizer, and once more with ThreadSanitizer (loading and
# Find work on several threads), and runs them. The engine and qmw are also built as a packager
# builds them (Release, warnings not errors), so that every build type keeps compiling.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
qm_install_packages

mkdir -p "$QM_TOP/build" "$QM_TOP/build-release"
layering_status=0
python3 "$QM_TOP/tests/layering/include_order.py" "$QM_TOP/src" > "$QM_TOP/build/include_order.log" 2>&1 || layering_status=1

release_status=0
{ cmake -S "$QM_TOP" -B "$QM_TOP/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_WERROR=OFF \
    -DQM_ENGINE_ONLY=ON -DQM_BENCH=OFF > /dev/null &&
  cmake --build "$QM_TOP/build-release" -j "$(qm_jobs)" --target qm_engine qmw; } \
  > "$QM_TOP/build-release/build.log" 2>&1 || release_status=1

main_status=0
qm_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_WERROR=ON
(cd "$QM_TOP/build" && ctest --output-on-failure -j "$(qm_jobs)" --timeout 600) > "$QM_TOP/build/ctest.log" 2>&1 || main_status=1

qm_build build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQM_WERROR=ON -DQM_SANITIZE=ON -DQM_ENGINE_ONLY=ON -DQM_BENCH=OFF
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
sanitize_status=0
(cd "$QM_TOP/build-sanitize" && ctest --output-on-failure -j "$(qm_jobs)" --timeout 900) > "$QM_TOP/build-sanitize/ctest.log" 2>&1 || sanitize_status=1

qm_build build-threads -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_WERROR=ON -DQM_THREAD_SANITIZE=ON -DQM_ENGINE_ONLY=ON -DQM_BENCH=OFF
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
threads_status=0
(cd "$QM_TOP/build-threads" && ctest --output-on-failure -j "$(qm_jobs)" --timeout 900) > "$QM_TOP/build-threads/ctest.log" 2>&1 || threads_status=1

# Fuzzing: the libFuzzer targets built with clang in build-fuzz, each run 20 seconds from the
# seeds the writers make; a crash, leak, hang or failed check fails the script.
fuzz_status=0
mkdir -p "$QM_TOP/build-fuzz"
"$QM_TOP/fuzz/run_fuzzers.sh" 20 > "$QM_TOP/build-fuzz/result.log" 2>&1 || fuzz_status=1
echo "=== Fuzzing (libFuzzer + AddressSanitizer + UndefinedBehaviorSanitizer) ==="
cat "$QM_TOP/build-fuzz/result.log"

# CTest's summaries last: the whole log of a failed run without its passed lines, or the
# summary of a passed one.
summary() {
  local log="$1" failed="$2"
  if [ "$failed" -ne 0 ]; then
    grep -v -E '^\s*[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed' "$log" | tail -n 200
  else
    sed -n '/tests passed/,$p' "$log"
  fi
}
echo "=== Include order ==="
cat "$QM_TOP/build/include_order.log"
echo "=== Release build of the engine and qmw (warnings not errors) ==="
if [ "$release_status" -ne 0 ]; then tail -n 60 "$QM_TOP/build-release/build.log"; else echo "built"; fi
echo "=== Tests (RelWithDebInfo) ==="
summary "$QM_TOP/build/ctest.log" $main_status
echo "=== Tests (AddressSanitizer + UndefinedBehaviorSanitizer) ==="
summary "$QM_TOP/build-sanitize/ctest.log" $sanitize_status
echo "=== Tests (ThreadSanitizer) ==="
summary "$QM_TOP/build-threads/ctest.log" $threads_status
exit $((layering_status | release_status | main_status | sanitize_status | threads_status | fuzz_status))
