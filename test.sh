#!/usr/bin/env bash
# Sets the machine up, builds everything with warnings as errors, runs every test, then builds
# the engine tests again with AddressSanitizer and UndefinedBehaviorSanitizer and runs them.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
qm_install_packages

status=0
qm_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
(cd "$QM_TOP/build" && ctest --output-on-failure -j "$(qm_jobs)" --timeout 600) > "$QM_TOP/build/ctest.log" 2>&1 || status=1

qm_build build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE=ON -DQM_ENGINE_ONLY=ON -DQM_BENCH=OFF
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$QM_TOP/build-sanitize" && ctest --output-on-failure -j "$(qm_jobs)" --timeout 900) > "$QM_TOP/build-sanitize/ctest.log" 2>&1 || status=1

echo "=== Tests (RelWithDebInfo) ==="
if [ $status -ne 0 ]; then grep -v -E '^\s*[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed' "$QM_TOP/build/ctest.log" | tail -n 200; else tail -n 4 "$QM_TOP/build/ctest.log"; fi
echo "=== Tests (AddressSanitizer + UndefinedBehaviorSanitizer) ==="
if [ $status -ne 0 ]; then grep -v -E '^\s*[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed' "$QM_TOP/build-sanitize/ctest.log" | tail -n 200; else tail -n 4 "$QM_TOP/build-sanitize/ctest.log"; fi
exit $status
