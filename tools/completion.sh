#!/usr/bin/env bash
# Writes the bash completion of duopager from its own --help:
#   completion.sh DUOPAGER OUTPUT
# Every help line that starts with an option ("  -l, --page-length=N",
# "      --print") gives one option, so an option added to the program is
# completed as soon as --help lists it.  What its value completes to comes
# from the value's name in the help:
#   A|B|...            the alternatives (Y|N: Y and N)
#   N, NUMBER, LIST    nothing (numbers and page lists are typed)
#   QUEUE, PRINTER     the print queues, from lpstat -e at completion time
#   PAPER, or --paper  the paper names, from libpaper's paperconf -a at
#                      completion time, else the names it gave here at build
#                      time, else the common ones
#   anything else      file names (FILE, STEM, DIR, ...)
# FILE on its own, and every word after --, completes to file names.
set -euo pipefail
duopager=$1
output=$2

help=$("$duopager" --help)
longs=()   # every long option, "=" after those that take a value
cases=()   # the case patterns and commands that complete each value
with_value=()
line_re='^ {2,8}(-([[:alnum:]]), )?--([[:alnum:]][[:alnum:]-]*)(=([^ ]+))?( |$)'
while IFS= read -r line; do
    [[ $line =~ $line_re ]] || continue
    short=${BASH_REMATCH[2]} long=${BASH_REMATCH[3]} value=${BASH_REMATCH[5]}
    if [ -z "$value" ]; then
        longs+=("--$long")
        continue
    fi
    longs+=("--$long=")
    names="--$long"
    [ -n "$short" ] && names="-$short|$names"
    with_value+=("$names")
    case $value in
        *'|'*) action="COMPREPLY=(\$(compgen -W '${value//|/ }' -- \"\$cur\"))" ;;
        N | NUMBER | LIST) action='COMPREPLY=()' ;;
        QUEUE | PRINTER) action='_duopager_words "$(lpstat -e 2>/dev/null)"' ;;
        PAPER) action='_duopager_words "$(_duopager_papers)"' ;;
        *) if [ "$long" = paper ]; then action='_duopager_words "$(_duopager_papers)"'
           else action='_duopager_files'; fi ;;
    esac
    cases+=("        $names) $action ;;")
done <<<"$help"
[ "${#longs[@]}" -gt 0 ] && [[ " ${longs[*]} " == *' --help '* ]] || {
    echo "completion.sh: no options found in '$duopager --help'" >&2
    exit 1
}

# The paper names that libpaper knows here, for machines without paperconf.
papers=$(paperconf -a 2>/dev/null | tr '\n' ' ') || true
[ -n "$papers" ] || papers='a4 letter legal executive a3 a5 b5 ledger tabloid'

tmp=$(mktemp "$output.XXXXXX")
trap 'rm -f "$tmp"' EXIT
{
    cat <<EOF
# bash completion for duopager, written from 'duopager --help' by
# tools/completion.sh: do not edit, run the build again.

_duopager_longs='${longs[*]}'
# the options that take a value, short and long
_duopager_with_value=' ${with_value[*]//|/ } '

# The paper names libpaper knows, the build machine's if paperconf is missing.
_duopager_papers() {
    paperconf -a 2>/dev/null || printf '%s\n' $papers
}

# COMPREPLY: the words of \$1 (one a line) that start with \$cur.
_duopager_words() {
    local IFS=\$'\n'
    COMPREPLY=(\$(compgen -W "\$1" -- "\$cur"))
}

_duopager_files() {
    compopt -o filenames 2>/dev/null
    local IFS=\$'\n'
    COMPREPLY=(\$(compgen -f -- "\$cur"))
}

# COMPREPLY: the values of option \$1 that start with \$cur.
_duopager_value() {
    case \$1 in
$(printf '%s\n' "${cases[@]}")
        *) _duopager_files ;;
    esac
}

# The long option that \$1 names, also by a prefix of one option only, as
# getopt_long takes it.
_duopager_long() {
    local o found=
    for o in \$_duopager_longs; do
        o=\${o%=}
        [ "\$o" = "\$1" ] && { echo "\$1"; return; }
        [[ \$o == "\$1"* ]] && found+="\$o "
    done
    found=\${found% }
    [ -n "\$found" ] && [ "\$found" = "\${found%% *}" ] && echo "\$found" || echo "\$1"
}

_duopager() {
    local cur=\${COMP_WORDS[COMP_CWORD]} i opt=
    local prev=\${COMP_WORDS[COMP_CWORD-1]:-}
    for ((i = 1; i < COMP_CWORD; i++)); do
        [ "\${COMP_WORDS[i]}" = -- ] && { _duopager_files; return; }
    done
    if [ "\$cur" = = ] && [[ \$prev == --* ]]; then
        # --paper=<TAB>, split at "=" as COMP_WORDBREAKS has it
        cur=
        _duopager_value "\$(_duopager_long "\$prev")"
    elif [ "\$prev" = = ] && [ "\$COMP_CWORD" -ge 3 ]; then
        _duopager_value "\$(_duopager_long "\${COMP_WORDS[COMP_CWORD-2]}")"
    elif [[ \$cur == --*=* ]]; then
        # the word kept whole: the values come back with the option before them
        opt=\${cur%%=*}
        cur=\${cur#*=}
        _duopager_value "\$(_duopager_long "\$opt")"
        COMPREPLY=("\${COMPREPLY[@]/#/\$opt=}")
    elif [[ \$prev == -* && \$_duopager_with_value == *" \$(_duopager_long "\$prev") "* ]]; then
        _duopager_value "\$(_duopager_long "\$prev")"
    elif [[ \$cur == -* ]]; then
        COMPREPLY=(\$(compgen -W "\$_duopager_longs" -- "\$cur"))
        # the value follows "--page-length=" at once
        [ "\${#COMPREPLY[@]}" = 1 ] && [[ \${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
    else
        _duopager_files
    fi
}
complete -F _duopager duopager
EOF
} >"$tmp"
bash -n "$tmp"
chmod a+r "$tmp"
mv "$tmp" "$output"
trap - EXIT
