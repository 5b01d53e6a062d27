#!/usr/bin/env bash
# Makes the pictures of the window that the help shows, in the build, without a display:
# the window fills its lists from the sample archive of scripts/sample-mails.sh, checks it,
# and draws itself, the folder dialog, the question and the about box into PNG files.
#
#   bash doc/help-pictures.sh SCREENSHOT_PROGRAM OUTPUT_FOLDER
#
# The pictures show the archive's paths, so it lies in one fixed folder,
# /tmp/Solvane-Beispiel/Mails, and builds on one machine take turns with it. Time zone,
# language, home folder and file dates are fixed, so every build draws the same pictures.
set -euo pipefail
program=$1
out=$2
here=$(dirname "$0")
home=/tmp/Solvane-Beispiel

exec 9>"$home.lock"
flock 9
rm -rf "$home"
mkdir -p "$home" "$out"
export TZ=UTC HOME=$home QT_QPA_PLATFORM=offscreen
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
export XDG_RUNTIME_DIR=$home/.runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
source "$here/../scripts/sample-mails.sh"
sample_mails "$home/Mails"
touch -d "2005-07-01 18:00:00" "$home/Mails/Archiv 2005" "$home/Mails"
status=0
LC_ALL=de_DE.UTF-8 LANGUAGE=de "$program" --help-pictures "$home/Mails" "$out" 2>"$home/log" || status=$?
[[ $status -eq 0 ]] || cat "$home/log" >&2
rm -rf "$home"
exit "$status"
