#!/usr/bin/env bash
# Starts the real window on a virtual display (Xvfb), fills it from a small sample folder,
# runs the check pass and saves pictures of the window (at the start, in the middle of the
# check pass, after it), the about box, the question box and the folder dialog as PNG files
# in <build folder>/screenshots. Not a test: the pictures are for a person to look at.
#
#   bash scripts/screenshot.sh [BUILD_FOLDER]     (default: build/default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}

# Liberation Sans has the widths the layout was drawn for; Qt's German texts for its dialogs.
bash scripts/setup.sh xvfb xauth fonts-liberation2 qt6-translations-l10n
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" -j"$(nproc)" --target solvane-screenshot

sample=$(mktemp -d)
trap 'rm -rf "$sample"' EXIT
source scripts/sample-mails.sh
sample_mails "$sample"

out="$build/screenshots"
mkdir -p "$out"
xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$build/ui/qt/solvane-screenshot" "$sample" "$out"
echo "Pictures in $out"
