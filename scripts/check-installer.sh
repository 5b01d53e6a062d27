#!/usr/bin/env bash
# Checks the Windows installer the way a user meets it, under Wine in a fresh prefix:
# installs it silently, checks the installed files, the Start menu entries, the entry in
# "Programs and Features", the programs' resources and hardening flags, runs the installed
# solvane-cli.exe and the window over a small mail folder and compares what they show with
# the Linux command-line program, then uninstalls silently and checks that nothing of it is
# left. Needs the default build (for the Linux program) and the windows
# build (for the probe); builds what of them is missing. Runs on a virtual display (Xvfb)
# of its own.
#
#   bash scripts/check-installer.sh PATH/Solvane-Setup-<version>.exe
set -euo pipefail
cd "$(dirname "$0")/.."
installer=$(realpath "$1")
version=$(basename "$installer" .exe)
version=${version#Solvane-Setup-}

fail() {
  echo "check-installer: $*" >&2
  exit 1
}
step() { echo "--- $*"; }

bash scripts/setup.sh
cmake --build --preset default --target solvane-cli >/dev/null
cmake --build --preset windows --target solvane-install-probe >/dev/null
linux_cli=$PWD/build/default/cli/solvane-cli
probe=$PWD/build/windows/tests/installer/solvane-install-probe.exe

work=$PWD/build/windows/installer-check
export WINEPREFIX=$work/wine WINEDEBUG=-all TZ=UTC
# No Mono or Gecko prompts, and no Linux menu entries for the Start menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wineserver=/usr/lib/wine/wineserver
wine=/usr/lib/wine/wine64
rm -rf "$work"
mkdir -p "$work"
# An X server of its own for the window, on a display number it picks itself, and one wine
# server for the whole check, its output going nowhere (see scripts/test-windows.sh). Both
# are ended on every way out.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" </dev/null \
  >/dev/null 2>&1 &
xvfb=$!
"$wineserver" -p -f </dev/null >/dev/null 2>&1 &
server=$!
trap '"$wineserver" -k 2>/dev/null || true; wait "$server" 2>/dev/null || true
      kill "$xvfb" 2>/dev/null || true' EXIT
until [[ -s $work/display ]]; do
  kill -0 "$xvfb" 2>/dev/null || fail "Xvfb did not start"
  sleep 0.1
done
export DISPLAY=":$(head -n 1 "$work/display")"
"$wine" wineboot -i </dev/null >/dev/null 2>&1
# Without a window manager, Wine waits for one at every window that goes away unless its
# windows are its own to manage.
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1

drive_c=$WINEPREFIX/drive_c
folder="C:\\Program Files\\Solvane"
installed=$drive_c/Program\ Files/Solvane
menu_windows="C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Solvane"
menu=$drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Solvane
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Solvane'
# What lies where the installer writes, before it runs: the same must be there afterwards.
places() {
  (cd "$drive_c" && find "Program Files" "ProgramData/Microsoft/Windows/Start Menu" | sort)
}
before=$(places)

step "silent install"
"$wine" "$installer" /S

step "files"
expected_files="LICENSE.txt
Solvane-Hilfe.pdf
solvane-cli.exe
solvane.exe
uninstall.exe"
got=$(cd "$installed" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort)
[[ $got == "$expected_files" ]] || fail "installed:"$'\n'"$got"$'\n'"expected:"$'\n'"$expected_files"
cmp -s "$installed/Solvane-Hilfe.pdf" build/default/ui/qt/Solvane-Hilfe.pdf ||
  fail "the installed help is not the one the build made"
cmp -s "$installed/LICENSE.txt" LICENSE || fail "the installed licence is not LICENSE"
echo "$(echo "$got" | wc -l) files in $folder"

step "Start menu"
entries=$(cd "$menu" && LC_ALL=C ls)
expected_entries=$'Solvane-Hilfe.lnk\nSolvane.lnk'
[[ $entries == "$expected_entries" ]] || fail "Start menu entries: $entries"
shortcut() {  # shortcut NAME TARGET DESCRIPTION
  local got expected
  got=$("$wine" "$probe" shortcut "$menu_windows\\$1.lnk" | tr -d '\r')
  expected="Target=$folder\\$2
Arguments=
WorkingDirectory=$folder
Description=$3"
  [[ $got == "$expected" ]] || fail "shortcut $1:"$'\n'"$got"$'\n'"expected:"$'\n'"$expected"
}
shortcut Solvane solvane.exe "Stellt das originale Datum gespeicherter E-Mails wieder her"
shortcut Solvane-Hilfe Solvane-Hilfe.pdf "Hilfe zu Solvane"
echo "$expected_entries" | tr '\n' ' '
echo

step "Programs and Features"
value() {  # the data of value $1 of the uninstall key
  "$wine" reg query "$key" /v "$1" | tr -d '\r' |
    sed -n "s/^ *$1 *REG_[A-Z]* *//p"
}
declare -A values=(
  [DisplayName]="Solvane"
  [DisplayVersion]="$version"
  [Publisher]="Velmora"
  [URLInfoAbout]="https://www.velmora.example/"
  [DisplayIcon]="$folder\\solvane.exe,0"
  [InstallLocation]="$folder"
  [UninstallString]="\"$folder\\uninstall.exe\""
  [QuietUninstallString]="\"$folder\\uninstall.exe\" /S"
  [NoModify]="0x1"
  [NoRepair]="0x1"
)
for name in "${!values[@]}"; do
  got=$(value "$name")
  [[ $got == "${values[$name]}" ]] || fail "$name is '$got', expected '${values[$name]}'"
done
size_kib=$(($(value EstimatedSize)))
actual_kib=$(($(cat "$installed"/* | wc -c) / 1024))
((size_kib >= actual_kib - 4 && size_kib <= actual_kib + 4)) ||
  fail "EstimatedSize is $size_kib KiB, the files take $actual_kib KiB"
echo "DisplayName Solvane, DisplayVersion $version, EstimatedSize $size_kib KiB"

step "the programs' resources"
resources() {  # resources PROGRAM DESCRIPTION
  local got expected
  got=$("$wine" "$probe" resources "$folder\\$1" | tr -d '\r')
  expected="FixedFileVersion=$(echo "$version.0.0.0" | cut -d. -f1-4)
Translation=040704b0
CompanyName=Velmora
FileDescription=$2
FileVersion=$version
LegalCopyright=Copyright © 2005 Velmora
OriginalFilename=$1
ProductName=Solvane
ProductVersion=$version
Icon=16x32 20x32 24x32 32x32 40x32 48x32 64x32 256x32
ManifestCommonControls=6.0.0.0
ManifestExecutionLevel=asInvoker
ManifestDpiAware=true/pm
ManifestDpiAwareness=PerMonitorV2, PerMonitor"
  [[ $got == "$expected" ]] || fail "resources of $1:"$'\n'"$got"$'\n'"expected:"$'\n'"$expected"
}
resources solvane.exe "Solvane"
resources solvane-cli.exe "Solvane (Kommandozeile)"
echo "version $version, icon 16 to 256 pixels, manifest"

step "the programs' hardening"
# Address space layout randomisation over the full 64-bit range and non-executable data, as
# the PE header's DllCharacteristics say; and no link time, so that one source gives one
# program: the header's time is 0, or the last commit's when the build had it as
# SOURCE_DATE_EPOCH (the linker takes that over 0).
stamp_of() { TZ=UTC date -d "@$1" '+%a %b %e %H:%M:%S %Y'; }
no_time=$(stamp_of 0)
commit_time=$(stamp_of "$(git log -1 --format=%ct 2>/dev/null || echo 0)")
for program in solvane.exe solvane-cli.exe; do
  header=$(TZ=UTC x86_64-w64-mingw32-objdump -p "$installed/$program")
  for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
    grep -qw "$flag" <<<"$header" || fail "$program is linked without $flag"
  done
  stamp=$(sed -n 's/^Time\/Date[[:space:]]*//p' <<<"$header")
  [[ $stamp == "$no_time" || $stamp == "$commit_time" ]] ||
    fail "$program carries its link time: $stamp"
done
echo "DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT, no link time"

# A few mails, one in a sub-folder and one with a name beyond Latin-1, dated far from their
# mail dates or on them, and one without a date. They lie in a folder on drive D:, where the
# window's folder dialog starts.
mkdir -p "$work/d"
ln -s "$work/d" "$WINEPREFIX/dosdevices/d:"
mails=$work/d/mails
mails_windows='D:\mails'
mkdir -p "$mails/Archiv"
mail() {  # mail FILE HEADER-LINE MODIFIED
  printf '%s\r\nFrom: a@example.org\r\nSubject: Probe\r\n\r\nText\r\n' "$2" >"$mails/$1"
  touch -d "$3" "$mails/$1"
}
mail "Angebot.eml" "Date: Tue, 15 Mar 2005 10:20:30 +0100" "2024-01-10 09:00:00"
mail "Rechnung.eml" "Date: Wed, 6 Apr 2005 08:00:00 +0200" "2005-04-06 06:00:00"
mail "Archiv/Grüße Ωmega.eml" "Date: Thu, 7 Apr 2005 08:00:00 +0200" "2019-05-01 12:00:00"
mail "Archiv/Ohne Datum.eml" "Subject: nichts" "2019-05-01 12:00:00"
# Beside the folder, so that a dialog which hands back D:\ instead shows in the lists.
mkdir -p "$work/d/Andere"
mail "../Andere/Fremd.eml" "Date: Thu, 7 Apr 2005 08:00:00 +0200" "2019-05-01 12:00:00"
# The Linux program's output with the Windows form of the paths.
as_windows() { sed "s|^$work/d/|D:/|; s|/|\\\\|g"; }
linux=$(cd / && "$linux_cli" check --recurse "$mails")
[[ $(echo "$linux" | wc -l) -eq 4 ]] || fail "the Linux program printed:"$'\n'"$linux"

step "the installed solvane-cli.exe"
got=$("$wine" "$folder\\solvane-cli.exe" --version | tr -d '\r')
[[ $got == "solvane-cli $version" ]] || fail "--version says '$got'"
expected=$(echo "$linux" | as_windows)
got=$("$wine" "$folder\\solvane-cli.exe" check --recurse "$mails_windows" | tr -d '\r')
[[ $got == "$expected" ]] || fail "check printed:"$'\n'"$got"$'\n'"expected:"$'\n'"$expected"
echo "$got"

step "the installed window"
# What the window shows for the same folder: the folder it searched, every mail file (a
# folder's own files before its sub-folders'), and the check pass's list and labels as the
# Linux program prints them.
expected="folder=Auch Unterordner von: $mails_windows\\
file=$mails_windows\\Angebot.eml
file=$mails_windows\\Rechnung.eml
file=$mails_windows\\Archiv\\Grüße Ωmega.eml
file=$mails_windows\\Archiv\\Ohne Datum.eml
total=$(echo "$linux" | tail -n 2 | head -n 1)
result=$(echo "$linux" | tail -n 1)
$(echo "$linux" | head -n -2 | as_windows | sed 's/^/differing=/')"
got=$("$wine" "$probe" check-window "$folder\\solvane.exe" "$mails_windows" --recurse |
  tr -d '\r')
[[ $got == "$expected" ]] || fail "the window showed:"$'\n'"$got"$'\n'"expected:"$'\n'"$expected"
echo "$got"

step "silent uninstall"
# The uninstaller copies itself to the temporary folder, starts the copy and returns at
# once. Run as that copy is run, with the installation folder after _?=, it works in the
# foreground and can remove itself; a batch file waits for it and passes the folder on
# unquoted, as _?= needs.
cp "$installed/uninstall.exe" "$drive_c/windows/temp/solvane-uninstall.exe"
printf '@"C:\\windows\\temp\\solvane-uninstall.exe" /S _?=%s\r\n' "$folder" \
  >"$drive_c/windows/temp/solvane-uninstall.bat"
"$wine" cmd /c 'C:\windows\temp\solvane-uninstall.bat'
rm -f "$drive_c"/windows/temp/solvane-uninstall.*
[[ ! -e $installed ]] || fail "left in $folder: $(ls -A "$installed")"
[[ ! -e $menu ]] || fail "left in the Start menu: $(ls -A "$menu")"
if "$wine" reg query "$key" >/dev/null 2>&1; then fail "the uninstall key is still there"; fi
after=$(places)
[[ $after == "$before" ]] ||
  fail "changed by install and uninstall:"$'\n'"$(diff <(echo "$before") <(echo "$after"))"
echo "installer $version: installed, used and removed cleanly"
