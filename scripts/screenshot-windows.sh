#!/usr/bin/env bash
# Starts the native Windows window under Wine on a virtual display (Xvfb), fills it from a
# small sample folder, runs the check pass and saves pictures as PNG files in
# build/windows/screenshots: the window (its menu bar and client area) after the check pass
# and after the restore (with the line below the buttons), the shell's folder dialog, the
# question box, a plain message box and the about box. Not a test: the pictures are for a
# person to look at. With --help-picture it also puts the window after the restore into
# doc/pictures/win32-window-restored.png, the help's picture of the Windows window; run it so
# whenever the window's look changes (the help's other pictures are drawn at every build, but
# this one needs the cross build, Wine and a display).
#
#   bash scripts/screenshot-windows.sh [--help-picture]
set -euo pipefail
cd "$(dirname "$0")/.."
help_picture=0
[[ "${1:-}" == --help-picture ]] && help_picture=1

bash scripts/setup.sh xvfb fonts-wine imagemagick
cmake --preset windows >/dev/null
cmake --build --preset windows -j2 --target solvane_win32_screenshot

display_file=$(mktemp)
out=build/windows/screenshots
mkdir -p "$out"
rm -f "$out"/*.ready "$out"/*.done "$out"/*.png

# Wine in a prefix of its own, its windows drawn with Wine's own frames (no window manager).
# The sample lies in one fixed folder of its drive C:, so that the pictures show the same
# paths every time: C:\Solvane-Beispiel\Mails.
export WINEPREFIX="$PWD/build/windows/wine-screenshots" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=" TZ=CET-1
wineserver=/usr/lib/wine/wineserver
wine=/usr/lib/wine/wine64
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$display_file" </dev/null \
  >/dev/null 2>&1 &
xvfb=$!
trap '"$wineserver" -k 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true
      rm -rf "$display_file"' EXIT
until [[ -s "$display_file" ]]; do sleep 0.1; done
export DISPLAY=":$(head -n 1 "$display_file")"
"$wine" wineboot -i </dev/null >/dev/null 2>&1
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
sample="$WINEPREFIX/drive_c/Solvane-Beispiel/Mails"
rm -rf "$sample"
source scripts/sample-mails.sh
sample_mails "$sample"

windows_path() { local p; p=$(realpath "$1"); echo "Z:${p//\//\\}"; }
"$wine" build/windows/ui/win32/solvane-screenshot.exe 'C:\Solvane-Beispiel\Mails' \
  "$(windows_path "$out")" </dev/null >/dev/null 2>&1 &
driver=$!
for name in window-after-check window-restored folder-dialog question-box message-box about-box; do
  for ((i = 0; i < 1200; i++)); do
    [[ -f "$out/$name.ready" ]] && break
    kill -0 "$driver" 2>/dev/null || { echo "the program ended before $name" >&2; exit 1; }
    sleep 0.1
  done
  [[ -f "$out/$name.ready" ]] || { echo "no $name after two minutes" >&2; exit 1; }
  # The place the program names, without the dates ImageMagick would write into the file.
  import -window root -crop "$(head -n 1 "$out/$name.ready")" +repage \
    -define png:exclude-chunks=date,time "$out/$name.png"
  touch "$out/$name.done"
done
wait "$driver"
rm -f "$out"/*.ready "$out"/*.done
if [[ $help_picture == 1 ]]; then
  cp "$out/window-restored.png" doc/pictures/win32-window-restored.png
  echo "The help's picture: doc/pictures/win32-window-restored.png"
fi
echo "Pictures in $out"
