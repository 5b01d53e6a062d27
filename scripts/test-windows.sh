#!/usr/bin/env bash
# Cross-builds the Windows programs (preset windows: mingw-w64, statically linked) and runs
# their suites under Wine: the core and the command-line program, then the native window's
# (label "window") on a virtual X display of its own, the folder dialog once more with a
# drive D; then makes the installer and checks it
# (scripts/check-installer.sh, in a prefix and on a display of its own). Called by
# scripts/test.sh; runs on its own too. Wine keeps its own fresh prefix in build/windows/wine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
jobs=$(nproc)
started=$SECONDS
echo "=== Windows build (mingw-w64) and tests under Wine"
# The programs' icon and the installer's help are made by the build for this machine
# (dist/windows); its part is built here first, with every core.
cmake --preset default >/dev/null
cmake --build --preset default -j"$jobs" --target solvane_ico solvane_help
cmake --preset windows
cmake --build --preset windows -j"$jobs"
echo "=== Windows build (mingw-w64) and tests under Wine: built in $((SECONDS - started)) s"

# The same settings as the test preset, for the prefix made here.
export WINEPREFIX="$PWD/build/windows/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
wineserver=/usr/lib/wine/wineserver
wine=/usr/lib/wine/wine64
rm -rf "$WINEPREFIX"
# One X server for the whole run, on a display number it picks itself: the window's tests
# need one, and Wine's desktop, started with the prefix, takes the display it finds then.
# -noreset: the server would otherwise reset itself whenever its last client leaves, and
# drop a test that connects during the reset.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$display_file" </dev/null \
  >/dev/null 2>&1 &
xvfb=$!
# One wine server for the whole run, started here with its output going nowhere: a server
# started by the first test would hold that test's output pipe open and keep the test
# running; and starting a server for each test costs seconds. Both are ended on every way out.
"$wineserver" -p -f </dev/null >/dev/null 2>&1 &
server=$!
trap '"$wineserver" -k 2>/dev/null || true; wait "$server" 2>/dev/null || true
      kill "$xvfb" 2>/dev/null || true; rm -f "$display_file"' EXIT
until [[ -s "$display_file" ]]; do
  kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
export DISPLAY=":$(head -n 1 "$display_file")"
prefix_started=$SECONDS
"$wine" wineboot -i </dev/null >/dev/null 2>&1
# Without a window manager, Wine waits for one at every window that goes away unless its
# windows are its own to manage.
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
echo "=== Wine prefix made in $((SECONDS - prefix_started)) s"
# Wine's desktop goes with the last window of its programs, and the next program's first
# window then waits for a new desktop, often half a minute, or hangs when two start one at
# once. A window that stays up from here on spares that: started now, it is up long before
# the window's tests; the wine server takes it along when it ends.
"$wine" notepad.exe </dev/null >/dev/null 2>&1 &
ctest --preset windows -j"$jobs" -LE window
echo "=== Windows window tests under Xvfb"
ctest --preset windows -j"$jobs" -L window
# The folder dialog's tree starts at drive D only where there is one: the prefix has none,
# and once more with one, a folder of its own in Wine's dosdevices.
drive_d=$(mktemp -d)
ln -s "$drive_d" "$WINEPREFIX/dosdevices/d:"
SOLVANE_WINE_DRIVE_D=present "$wine" build/windows/tests/win32/win32_window_tests.exe \
  --gtest_filter='ShellDialogsTest.TheTreeStartsAtDriveDOnlyWhereThereIsOne' </dev/null ||
  { rm -f "$WINEPREFIX/dosdevices/d:"; rm -rf "$drive_d"; exit 1; }
rm -f "$WINEPREFIX/dosdevices/d:"
rm -rf "$drive_d"

echo "=== Windows installer: made, installed, used and removed under Wine"
started=$SECONDS
cmake --build --preset windows -j"$jobs" --target solvane_installer
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows/CMakeCache.txt)
bash scripts/check-installer.sh "build/windows/Solvane-Setup-$version.exe"
echo "=== Windows installer: done in $((SECONDS - started)) s"
