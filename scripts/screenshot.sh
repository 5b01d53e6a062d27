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
mkdir -p "$sample/Archiv 2005"
mail() {  # mail FILE HEADER-LINE MODIFIED
  printf '%s\r\nFrom: a@example.org\r\nSubject: Probe\r\n\r\nText\r\n' "$2" >"$sample/$1"
  touch -d "$3" "$sample/$1"
}
mail "Angebot.eml" "Date: Tue, 15 Mar 2005 10:20:30 +0100" "2005-03-18 10:20:30"
mail "Rechnung März.eml" "Date: Wed, 6 Apr 2005 08:00:00 +0200" "2005-04-06 08:00:00"
mail "Einladung.eml" "Date: Fri, 1 Jul 2005 17:45:00 +0200" "2024-01-10 09:00:00"
mail "Archiv 2005/Auftrag.eml" "Date: Mon, 3 Jan 2005 09:00:00 +0100" "2024-01-10 09:00:00"
mail "Archiv 2005/Ελληνικά.eml" "Date: Mon, 3 Jan 2005 09:00:00 +0100" "2005-01-03 09:00:00"

out="$build/screenshots"
mkdir -p "$out"
xvfb-run -a -s "-screen 0 1280x800x24" "$build/ui/solvane-screenshot" "$sample" "$out"
echo "Pictures in $out"
