#!/usr/bin/env bash
# The options of solvane-cli are named alike everywhere: the list of --help (made from the
# parser's table), its synopsis, the manual page's synopsis and options, and what the bash
# completion offers after each command.
#
#   bash OptionsAgreeTest.sh PATH/solvane-cli PATH/solvane-cli.1 PATH/solvane-cli.bash
set -uo pipefail
cli=$1 man=$2 completion=$3
failures=0

# same WHAT EXPECTED GOT: the two lists of words, one a line, sorted.
same() {
    if [[ $2 != "$3" ]]; then
        printf '%s differ:\n%s\nexpected:\n%s\n\n' "$1" "$3" "$2"
        failures=$((failures + 1))
    fi
}
# The option words of the text on stdin ("-r", "--recurse"), each once, sorted; the man
# page's escapes undone first ("\-" a dash, "\fB" a blank), "--" alone (the end of the
# options) left out.
options() {
    sed -e 's/\\f[BIRP]/ /g' -e 's/\\-/-/g' | grep -oE -- '(^|[^a-zA-Z0-9-])--?[a-zA-Z0-9][a-zA-Z0-9-]*' |
        sed -E 's/^[^-]+//' | LC_ALL=C sort -u
}

help=$("$cli" --help) || exit 1
# The list of --help: the names before the text of each line under "Optionen:".
listed=$(awk '/^Optionen:/ { on = 1; next } on && /^$/ { exit } on && /^  -/' <<<"$help" |
    sed -E 's/^  (-[^ ,]+(, -[^ ]+)?).*/\1/' | options)
[[ -n $listed ]] || { echo "no options in --help"; exit 1; }

# The synopsis of --help for one command: its line under "Aufruf:" and those below it.
help_synopsis() {
    awk -v command="$1" '/^Aufruf:/ { on = 1; next } on && /^$/ { exit }
        on && /^  solvane-cli / { mine = ($2 == command) } on && mine' <<<"$help" | options
}
# The manual page's synopsis for one command: from its ".B solvane-cli COMMAND" to ".br".
man_synopsis() {
    awk -v command="$1" '/^\.SH SYNOPSIS/ { on = 1; next } on && /^\.SH/ { exit }
        on && $1 == ".B" && $2 == "solvane-cli" { mine = ($3 == command) } on && mine' "$man" |
        options
}
# What the completion offers for "solvane-cli COMMAND -".
source "$completion"
completed() {
    COMP_WORDS=(solvane-cli "$1" -)
    COMP_CWORD=2
    COMPREPLY=()
    _solvane_cli
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort -u
}

commands=(check restore undo journals explain)
everywhere=$(printf '%s\n' -h --help -V --version | LC_ALL=C sort)
all=$everywhere
for command in "${commands[@]}"; do
    synopsis=$(help_synopsis "$command")
    all=$(printf '%s\n%s\n' "$all" "$synopsis" | sed '/^$/d' | LC_ALL=C sort -u)
    same "the manual page's synopsis of $command and --help's" "$synopsis" "$(man_synopsis "$command")"
    # --help after any command; its short form and --version are left to the first word.
    same "the completion's options of $command and --help's" \
        "$(printf '%s\n--help\n' "$synopsis" | sed '/^$/d' | LC_ALL=C sort -u)" "$(completed "$command")"
done
same "the options of --help's synopsis and its list" "$listed" "$all"
manual=$(awk '/^\.SH OPTIONS/ { on = 1; next } on && /^\.SH/ { exit } on && after { print }
    { after = ($0 == ".TP") }' "$man" | options)
same "the manual page's options and --help's" "$listed" "$manual"

[[ $failures -eq 0 ]] || exit 1
echo "options: --help, the manual page and the completion name the same options"
