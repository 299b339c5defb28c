#!/usr/bin/env bash
# make install as a packager runs it: install_test.sh SOURCE_DIR BUILD_DIR
# The program (stripped), its man page and its bash completion land under
# DESTDIR/PREFIX, the installed program runs, and the completion completes.
set -u
src=$1
build=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

make -s -C "$src" install BUILD="$build" DESTDIR="$stage" PREFIX=/usr >"$stage/log" 2>&1 ||
    fail "make install: $(cat "$stage/log")"
program=$stage/usr/bin/duopager
[ -x "$program" ] || fail "no program in $stage/usr/bin"
cmp -s "$src/doc/duopager.1" "$stage/usr/share/man/man1/duopager.1" || fail "no man page in usr/share/man/man1"
[ "$("$program" --version | head -1)" = "duopager 2.0" ] || fail "the installed program does not run"
sections=$(readelf -S --wide "$program" 2>&1)
[[ $sections == *' .text '* ]] || fail "readelf cannot read the installed program: $sections"
[[ $sections == *' .symtab '* || $sections == *' .debug_info '* ]] && fail "the installed program is not stripped"
[ -z "$(find "$stage" -type f ! -path "$stage/usr/*" ! -name log)" ] || fail "files outside PREFIX"

# The print module, stripped, found from the installed program: the
# summary's commands name the paper by the print system's names.
module=$stage/usr/lib/duopager/duopager-print.so
[ -f "$module" ] || fail "no print module in usr/lib/duopager"
[[ $(readelf -S --wide "$module" 2>&1) == *' .symtab '* ]] && fail "the print module is not stripped"
mkdir "$stage/run"
printf 'a\n' >"$stage/run/R.TXT"
(cd "$stage/run" && PAPERSIZE=b5 "$program" --batch R.TXT) >"$stage/run/out" 2>&1 ||
    fail "the installed program's run: $(cat "$stage/run/out")"
grep -q 'media=iso_b5_176x250mm' "$stage/run/out" ||
    fail "the installed program did not load its print module: $(cat "$stage/run/out")"

# The completion, sourced into a bash of its own in a folder with one text
# file, with a paperconf and an lpstat that answer as a machine would.
completion=$stage/usr/share/bash-completion/completions/duopager
[ -f "$completion" ] || fail "no completion in usr/share/bash-completion/completions"
mkdir "$stage/work" "$stage/tools" "$stage/none"
touch "$stage/work/SRC.TXT"
printf '#!/bin/sh\nprintf "a4\\nletter\\nmypaper\\n"\n' >"$stage/tools/paperconf"
printf '#!/bin/sh\n[ "$1" = -e ] && printf "Office\\nPDF\\n"\n' >"$stage/tools/lpstat"
chmod +x "$stage/tools/"*
bash=$(command -v bash)
# offered PATH WORDS...: what the completion offers for the last word, sorted
# on one line.  The words are split as bash splits them, "=" on its own.
offered() {
    local path=$1
    shift
    (cd "$stage/work" && PATH=$path "$bash" --norc --noprofile -c '
        source "$1" || exit 1
        shift
        COMP_WORDS=("$@")
        COMP_CWORD=$(($# - 1))
        _duopager
        printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" duopager "$@" 2>&1) | sort | paste -sd ' '
}
# offers EXPECTED WORDS...: the completion offers EXPECTED (sorted) for WORDS.
offers() {
    local expected=$1
    shift
    local got
    got=$(offered "$stage/tools" "$@")
    [ "$got" = "$expected" ] || fail "completing '$*': '$got', not '$expected'"
}
offers '--page-length= --paper=' --pa
offers '--batch' --ba
offers 'N Y' --ignore-form-feeds = ''
offers 'N Y' --ign = ''
offers 'Y' -f Y
offers '--form-feed-output=N --form-feed-output=Y' --form-feed-output=
offers 'letter' --paper = l
offers 'mypaper' --paper my
offers 'Office PDF' --printer = ''
offers '' --page-length = ''
offers '' -l ''
offers 'SRC.TXT' -l 60 S
offers 'SRC.TXT' -- S
offers 'SRC.TXT' --output = S
offers '--no-defaults --number-line=' --n
# Without paperconf, the paper names are a list of the completion's own.
[[ " $(offered "$stage/none" --paper = '') " == *' a4 '*' letter '* ]] ||
    fail "no paper names without paperconf: $(offered "$stage/none" --paper = '')"
# Every long option it offers is one the program takes.
longs=$(offered "$stage/tools" --)
[[ " $longs " == *' --help '* ]] || fail "completing '--': $longs"
for o in $longs; do
    value=${o: -1}
    [ "$value" = = ] && value=1 || value=
    err=$(cd "$stage/work" && HOME=$stage/work XDG_CONFIG_HOME=$stage/work \
        "$program" "$o$value" --no-such-option-here </dev/null 2>&1 >/dev/null)
    case $err in *"'${o%=}' is ambiguous"* | *"unknown option '${o%=}'"*)
        fail "the completion offers $o, which the program does not take: $err" ;;
    esac
done

[ "$failures" -eq 0 ] || exit 1
echo ok
