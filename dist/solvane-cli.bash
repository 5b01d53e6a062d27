# bash completion for solvane-cli: the commands, their options, folders after check and
# restore (and after --dovecot-index), mail files (and the folders on the way to them) after
# explain (any file with --maildir: Maildir mails have no .eml), the report's file after
# --report, and the restore journals (by name, from the journal folder) after undo.

# The word being completed as the shell will pass it: without its quotes or backslashes
# ('Archiv 2005/A', "Archiv 2005/A" and Archiv\ 2005/A all name the same folder).
_solvane_cli_dequote() {
    local word=$1
    case $word in
    \'*) word=${word#\'} && word=${word%\'} ;;
    \"*) word=${word#\"} && word=${word%\"} ;;
    *) word=$(sed 's/\\\(.\)/\1/g' <<<"$word") ;;
    esac
    printf '%s' "$word"
}

_solvane_cli() {
    local cur prev=""
    cur=$(_solvane_cli_dequote "${COMP_WORDS[COMP_CWORD]}")
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}

    # The first word is the command, or --help / --version instead of one.
    if ((COMP_CWORD == 1)); then
        mapfile -t COMPREPLY < <(compgen -W 'check restore explain undo journals --help --version' -- "$cur")
        return
    fi

    local command=${COMP_WORDS[1]} word i end_of_options=0
    for ((i = 2; i < COMP_CWORD; i++)); do
        [[ ${COMP_WORDS[i]} == -- ]] && end_of_options=1
    done
    case $command in
    check | restore)
        # A number follows -d: nothing to offer. After -j, what it means: 1 reads one file
        # and folder after the other, 256 is the default, 1024 the most (threads are
        # started only while reads wait for the storage). Any file may take the report.
        case $prev in
        -d | --days)
            ((end_of_options)) || return
            ;;
        -j | --jobs)
            if ((!end_of_options)); then
                mapfile -t COMPREPLY < <(compgen -W '1 256 1024' -- "$cur")
                return
            fi
            ;;
        --dovecot-index)
            if ((!end_of_options)); then
                compopt -o filenames 2>/dev/null
                mapfile -t COMPREPLY < <(compgen -d -- "$cur")
                return
            fi
            ;;
        --report)
            if ((!end_of_options)); then
                compopt -o filenames 2>/dev/null
                mapfile -t COMPREPLY < <(compgen -f -- "$cur")
                return
            fi
            ;;
        esac
        if [[ $cur == -* ]] && ((!end_of_options)); then
            local options='--recurse --days --jobs --report --rfc5322 --maildir --help -r -d -j'
            [[ $command == restore ]] && options+=' --no-journal --dovecot-cache --dovecot-index'
            mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
            return
        fi
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        ;;
    explain)
        if [[ $cur == -* ]] && ((!end_of_options)); then
            mapfile -t COMPREPLY < <(compgen -W '--maildir --rfc5322 --help' -- "$cur")
            return
        fi
        local maildir=0
        for ((i = 2; i < COMP_CWORD; i++)); do
            [[ ${COMP_WORDS[i]} == -- ]] && break
            [[ ${COMP_WORDS[i]} == --maildir ]] && maildir=1
        done
        compopt -o filenames 2>/dev/null
        COMPREPLY=()
        while IFS= read -r word; do
            if [[ -d $word ]] || ((maildir)) || [[ ${word,,} == *.eml ]]; then
                COMPREPLY+=("$word")
            fi
        done < <(compgen -f -- "$cur")
        ;;
    undo)
        if [[ $cur == -* ]] && ((!end_of_options)); then
            mapfile -t COMPREPLY < <(compgen -W '--no-journal --help' -- "$cur")
            return
        fi
        # A path when one is being typed; else the journals of the journal folder by name.
        if [[ $cur == */* ]]; then
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return
        fi
        local journals=${XDG_STATE_HOME:-$HOME/.local/state}/solvane/journals
        [[ $journals == /* ]] || journals=$HOME/.local/state/solvane/journals
        COMPREPLY=()
        for word in "$journals"/*.txt; do
            [[ -f $word ]] || continue
            word=${word##*/}
            [[ $word == "$cur"* ]] && COMPREPLY+=("$word")
        done
        ;;
    journals)
        # A date follows --remove-before: nothing to offer.
        [[ $prev == --remove-before ]] && ((!end_of_options)) && return
        [[ $cur == -* ]] && mapfile -t COMPREPLY < <(compgen -W '--remove-before --help' -- "$cur")
        ;;
    esac
}
complete -F _solvane_cli solvane-cli
