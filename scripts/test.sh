#!/usr/bin/env bash
# Installs what is missing, checks the house format, builds everything and runs every test,
# five times over, with the Debian package checked in between:
#   1. the default build (the window included) and its whole suite, and clang-tidy over the
#      core;
#   2. the Debian package, built as Debian builds it (dpkg-buildpackage), and the Windows
#      installer: lintian, hardening, then installed, used and removed
#      (scripts/check-package.sh; needs root or sudo); then both built again in a fresh
#      clone elsewhere and compared byte for byte (scripts/check-reproducible.sh);
#   3. the fuzz targets (clang, libFuzzer, ASan + UBSan), each run once over its seed corpus;
#   4. the suite without the window built with ThreadSanitizer: the passes' readers;
#   5. the whole suite again built with AddressSanitizer and UndefinedBehaviorSanitizer, and
#      that build's window on a virtual X display through the X11 platform: the list keys,
#      a storm of random input, X key events into the real program (scripts/check-x11.sh);
#   6. the Windows programs, cross-built, and their core, command-line and window suites
#      under Wine (the window's on a virtual display); the Windows installer installed, used
#      and removed under Wine.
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

# The core, the command-line program and what the windows share pass the focused checks of
# .clang-tidy without a warning.
echo "=== clang-tidy over the core, texts/, cli/ and ui/shared/"
# os/windows/ and cli/wmain.cpp: Windows preset only.
ls base/*.cpp engine/*.cpp files/*.cpp passes/*.cpp texts/*.cpp os/linux/*.cpp ui/shared/*.cpp cli/*.cpp |
  grep -v '^cli/wmain\.cpp$' |
  xargs -P "$jobs" -n 1 clang-tidy -p build/default --quiet 2>/dev/null
echo "=== clang-tidy: no warnings"
[[ "${SOLVANE_TEST_QUICK:-0}" == 1 ]] && exit 0

echo "=== Debian package: build, lintian, install, use, remove"
started=$SECONDS
log=$(mktemp)
bash scripts/package.sh | tee "$log"  # its last line is the package's path
bash scripts/check-package.sh "$(tail -n 1 "$log")"
rm -f "$log"
echo "=== Debian package: done in $((SECONDS - started)) s"

echo "=== reproducible: the package and the Windows programs built again elsewhere"
started=$SECONDS
bash scripts/check-reproducible.sh
echo "=== reproducible: done in $((SECONDS - started)) s"

stage "fuzz targets over their seed corpora" fuzz
stage "thread sanitizer build (core, passes, command line) and tests" tsan
stage "sanitizer build (ASan + UBSan) and tests" asan
echo "=== the window on a virtual X display (X11 platform, ASan build)"
bash scripts/check-x11.sh build/asan
bash scripts/test-windows.sh
