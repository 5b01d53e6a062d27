#!/usr/bin/env bash
# Checks a Debian package of Solvane the way a user meets it: lintian (errors, warnings and
# any hardening tag fail), then installs it with dpkg, checks the installed programs'
# hardening (hardening-check) and runs them, validates the installed desktop entry,
# metainfo, icons, manual pages, bash completion and help PDF, removes it again and checks
# that nothing of it is left. Installs as root, or through sudo; a Solvane package installed
# before is replaced and removed.
#
#   bash scripts/check-package.sh PATH/solvane_<version>_<arch>.deb
set -euo pipefail
deb=$1
version=$(dpkg-deb -f "$deb" Version)
app_id=example.velmora.solvane
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)

fail() {
  echo "check-package: $*" >&2
  exit 1
}
step() { echo "--- $*"; }

step "lintian"
status=0
report=$(lintian --allow-root --fail-on error,warning --display-info "$deb") || status=$?
[[ -z $report ]] || echo "$report"
[[ $status -eq 0 ]] || fail "lintian found errors or warnings"
! grep -q "hardening-" <<<"$report" || fail "lintian finds the programs not hardened"

step "dpkg -i"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }')
trap '"${sudo[@]}" dpkg -r solvane >/dev/null 2>&1 || true' EXIT
"${sudo[@]}" dpkg -i "$deb"

step "hardening"
# Position-independent, stack protector, fortified functions, read-only relocations,
# immediate binding and control-flow protection.
hardening-check /usr/bin/solvane /usr/bin/solvane-cli

step "the programs"
[[ $(command -v solvane) == /usr/bin/solvane ]] || fail "solvane is not on the PATH"
got=$(solvane-cli --version)
[[ $got == "solvane-cli $version" ]] || fail "solvane-cli --version says '$got', the package is $version"

mails=$(mktemp -d)
trap 'rm -rf "$mails"; "${sudo[@]}" dpkg -r solvane >/dev/null 2>&1 || true' EXIT
mail() {  # mail FILE HEADER-LINE MODIFIED
  printf '%s\r\nFrom: a@example.org\r\nSubject: Probe\r\n\r\nText\r\n' "$2" >"$mails/$1"
  TZ=UTC touch -d "$3" "$mails/$1"
}
mail "Angebot.eml" "Date: Tue, 15 Mar 2005 10:20:30 +0100" "2024-01-10 09:00:00"
mail "Rechnung.eml" "Date: Wed, 6 Apr 2005 08:00:00 +0200" "2005-04-06 08:00:00"
expected="$mails/Angebot.eml
EML-Dateien gesamt: 2
Bei: 1 EML-Dateien Unterschiede zum Mail-Sende-Datum gefunden."
got=$(cd / && TZ=UTC solvane-cli check "$mails")
[[ $got == "$expected" ]] || fail "solvane-cli check printed:"$'\n'"$got"$'\n'"expected:"$'\n'"$expected"

# The window runs until it is closed: still running after some seconds means it started.
status=0
(cd "$mails" && QT_QPA_PLATFORM=offscreen timeout 5 solvane) || status=$?
[[ $status -eq 124 ]] || fail "the window ended by itself (status $status)"

step "desktop entry, metainfo, icons"
desktop-file-validate "/usr/share/applications/$app_id.desktop"
report=$(appstreamcli validate --pedantic --no-net "/usr/share/metainfo/$app_id.metainfo.xml")
echo "$report"
! grep -q "^[EW]:" <<<"$report" || fail "the metainfo has errors or warnings"
grep -q "<release version=\"$version\"" "/usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "the metainfo has no release $version"
grep -qx "Exec=solvane" "/usr/share/applications/$app_id.desktop" || fail "Exec is not solvane"
grep -qx "Icon=solvane" "/usr/share/applications/$app_id.desktop" || fail "Icon is not solvane"
for size in 16 22 24 32 48 64 128 256; do
  [[ -s /usr/share/icons/hicolor/${size}x$size/apps/solvane.png ]] || fail "no ${size}px icon"
done
grep -q "<svg" /usr/share/icons/hicolor/scalable/apps/solvane.svg || fail "no scalable icon"

step "manual pages"
for page in solvane solvane-cli; do
  [[ $(man -w "$page") == /usr/share/man/man1/$page.1.gz ]] || fail "man does not find $page"
done
man -P cat solvane-cli 2>/dev/null | grep -q "EXIT STATUS" || fail "man solvane-cli shows no exit status"

step "bash completion"
completion=/usr/share/bash-completion/completions/solvane-cli
got=$(bash -c 'source "$1" && complete -p solvane-cli && COMP_WORDS=(solvane-cli re) &&
  COMP_CWORD=1 && _solvane_cli && echo "${COMPREPLY[*]}"' bash "$completion")
[[ $got == $'complete -F _solvane_cli solvane-cli\nrestore' ]] ||
  fail "the completion at $completion does not complete: $got"
echo "$completion"

step "help PDF"
help=/usr/share/doc/solvane/Solvane-Hilfe.pdf
pages=$(pdfinfo "$help" | awk '/^Pages:/ { print $2 }')
[[ $pages -ge 2 ]] || fail "the help has $pages page(s)"
text=$(pdftotext "$help" -)
for phrase in "Ordner wählen" "Unterordner" "Received" "Date:" "Zeitzone" "solvane-cli"; do
  [[ $text == *"$phrase"* ]] || fail "the help does not mention '$phrase'"
done
# Every picture the help's source names (the Windows window's too), and an outline with an
# entry per section.
pictures=$(pdfimages -list "$help" | awk 'NR > 2 && $3 == "image"' | wc -l)
named=$(grep -c '^!\[' "$(dirname "$0")/../doc/Solvane-Hilfe.md")
[[ $pictures -ge $named ]] || fail "the help shows $pictures pictures of the $named it names"
outline=$(pdftohtml -xml -i -stdout "$help" | sed -n 's|.*<item page="[0-9]*">\(.*\)</item>|\1|p')
[[ $(echo "$outline" | grep -c .) -ge 8 && $outline == *"Bekannte Grenzen"* ]] ||
  fail "the help's outline is:"$'\n'"$outline"
echo "$pages pages, $pictures pictures, $(echo "$outline" | wc -l) sections in the outline"

step "dpkg -r"
"${sudo[@]}" dpkg -r solvane
trap 'rm -rf "$mails"' EXIT
[[ $(dpkg-query -W -f='${db:Status-Status}' solvane 2>/dev/null || echo not-installed) == \
  not-installed ]] || fail "dpkg still knows solvane"
left=()
while IFS= read -r file; do
  [[ -e $file || -L $file ]] && left+=("$file")
done <<<"$files"
[[ ! -e /usr/share/doc/solvane ]] || left+=(/usr/share/doc/solvane)
[[ ${#left[@]} -eq 0 ]] || fail "left after removal: ${left[*]}"
echo "package $version: installed, used and removed cleanly"
