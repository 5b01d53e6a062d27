#!/usr/bin/env bash
# The bash completion of solvane-cli, asked as bash asks it: what it offers after a given
# command line, in a small folder of mails and sub-folders.
#
#   bash CompletionTest.sh PATH/solvane-cli.bash
set -uo pipefail
source "$1"
cd "$(mktemp -d)" || exit 1
trap 'rm -rf "$PWD"' EXIT
mkdir -p "Archiv 2005/Alt" Post
touch "Angebot.eml" "RECHNUNG.EML" "Notiz.txt" "Archiv 2005/Auftrag.eml"

failures=0
# expect 'EXPECTED WORDS, ONE A LINE' WORD...: the words of the command line as bash splits
# them (quotes and backslashes kept as typed); the last is the one being completed.
expect() {
    local expected=$1 got
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _solvane_cli
    got=""
    [[ ${#COMPREPLY[@]} -gt 0 ]] && got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort)
    if [[ $got != "$expected" ]]; then
        printf 'completing %s offered:\n%s\nexpected:\n%s\n\n' "$*" "$got" "$expected"
        failures=$((failures + 1))
    fi
}

expect $'--help\n--version\ncheck\nexplain\njournals\nrestore\nundo' solvane-cli ''
expect 'restore' solvane-cli re
expect '--version' solvane-cli --v
# Folders only, for check and restore, also after options and their values; a name with a
# blank however it is quoted.
expect $'Archiv 2005\nPost' solvane-cli check ''
expect 'Archiv 2005' solvane-cli restore -r -d 3 A
expect 'Archiv 2005/Alt' solvane-cli check 'Archiv\ 2005/'
expect 'Archiv 2005/Alt' solvane-cli check "'Archiv 2005/A"
expect 'Archiv 2005/Alt' solvane-cli check '"Archiv 2005/'
expect $'--days\n--help\n--jobs\n--maildir\n--recurse\n--report\n--rfc5322' solvane-cli check --
expect $'--days\n--dovecot-cache\n--dovecot-index\n--help\n--jobs\n--maildir\n--no-journal\n--recurse\n--report\n--rfc5322' \
  solvane-cli restore --
expect $'Archiv 2005\nPost' solvane-cli restore --maildir --dovecot-index ''
expect '--dovecot-cache' solvane-cli restore --maildir --dovecot-c
# Any file takes the report.
expect 'Notiz.txt' solvane-cli check --report N
expect $'--recurse\n--report\n--rfc5322' solvane-cli check --r
expect '' solvane-cli check -d ''
expect $'1\n1024\n256' solvane-cli restore --jobs ''
expect $'1\n1024' solvane-cli check -j 1
# Mail files (whatever the case of .eml) and folders for explain; no other files.
expect $'Angebot.eml\nArchiv 2005\nPost\nRECHNUNG.EML' solvane-cli explain ''
expect 'RECHNUNG.EML' solvane-cli explain Angebot.eml R
expect $'Archiv 2005/Alt\nArchiv 2005/Auftrag.eml' solvane-cli explain 'Archiv\ 2005/'
expect '' solvane-cli explain N
expect $'--help\n--maildir\n--rfc5322' solvane-cli explain --
# With --maildir any file: Maildir mails have no .eml.
expect 'Notiz.txt' solvane-cli explain --maildir N
# The journals by name for undo, newest and oldest alike; a path when one is typed.
export XDG_STATE_HOME=$PWD/state
mkdir -p state/solvane/journals
touch state/solvane/journals/20260101T100000.000000000Z-restore.txt \
  state/solvane/journals/20260202T100000.000000000Z-undo.txt state/solvane/journals/notes
expect $'20260101T100000.000000000Z-restore.txt\n20260202T100000.000000000Z-undo.txt' \
  solvane-cli undo ''
expect '20260202T100000.000000000Z-undo.txt' solvane-cli undo 202602
expect $'--help\n--no-journal' solvane-cli undo --
expect 'Archiv 2005/Auftrag.eml' solvane-cli undo 'Archiv\ 2005/Au'
expect '' solvane-cli journals ''
expect $'--help\n--remove-before' solvane-cli journals --
expect '' solvane-cli journals --remove-before ''
# After "--" a word starting with "-" is a name, not an option.
expect '' solvane-cli check -- --
expect '' solvane-cli frobnicate ''

[[ $failures -eq 0 ]] || exit 1
echo "completion: every case offered what was expected"
