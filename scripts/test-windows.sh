#!/usr/bin/env bash
# Cross-builds the Windows programs (preset windows: mingw-w64, statically linked, no window)
# and runs the core and command-line suites under Wine. Called by scripts/test.sh; runs on
# its own too. Wine keeps its own fresh prefix in build/windows/wine and needs no display.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
jobs=$(nproc)
started=$SECONDS
echo "=== Windows build (mingw-w64) and tests under Wine"
cmake --preset windows
cmake --build --preset windows -j"$jobs"
echo "=== Windows build (mingw-w64) and tests under Wine: built in $((SECONDS - started)) s"

# The same settings as the test preset, for the prefix made here.
export WINEPREFIX="$PWD/build/windows/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
wineserver=/usr/lib/wine/wineserver
wine=/usr/lib/wine/wine64
rm -rf "$WINEPREFIX"
# One wine server for the whole run, started here with its output going nowhere: a server
# started by the first test would hold that test's output pipe open and keep the test
# running; and starting a server for each test costs seconds. It is ended on every way out.
"$wineserver" -p -f </dev/null >/dev/null 2>&1 &
server=$!
trap '"$wineserver" -k 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT
prefix_started=$SECONDS
"$wine" wineboot -i </dev/null >/dev/null 2>&1
echo "=== Wine prefix made in $((SECONDS - prefix_started)) s"
ctest --preset windows -j"$jobs"
