#!/usr/bin/env bash
# Installs what is missing, checks the house format, builds everything and runs every test,
# four times over:
#   1. the default build (the window included) and its whole suite, and clang-tidy over the
#      core;
#   2. the fuzz targets (clang, libFuzzer, ASan + UBSan), each run once over its seed corpus;
#   3. the suite without the window built with ThreadSanitizer: the passes' readers;
#   4. the whole suite again built with AddressSanitizer and UndefinedBehaviorSanitizer.
# SOLVANE_TEST_QUICK=1 stops after the first.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
jobs=$(nproc)

# Every C++ file in the house format (.clang-format); a difference fails the run.
echo "=== house format"
git ls-files -co --exclude-standard -- '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

# Builds and tests one preset. The build time is printed so that CI's log shows where the
# time goes (ctest prints its own); ctest's summary stays the last line of the stage.
stage() {
  local name=$1 preset=$2 started=$SECONDS
  echo "=== ${name}"
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j"$jobs"
  echo "=== ${name}: built in $((SECONDS - started)) s"
  ctest --preset "$preset" -j"$jobs"
}

stage "default build and tests" default

# The core passes the focused checks of .clang-tidy without a warning.
echo "=== clang-tidy over the core"
ls engine/*.cpp files/*.cpp passes/*.cpp os/*.cpp |
  xargs -P "$jobs" -n 1 clang-tidy -p build/default --quiet 2>/dev/null
echo "=== clang-tidy: no warnings"
[[ "${SOLVANE_TEST_QUICK:-0}" == 1 ]] && exit 0
stage "fuzz targets over their seed corpora" fuzz
stage "thread sanitizer build (core, passes, command line) and tests" tsan
stage "sanitizer build (ASan + UBSan) and tests" asan
