#!/usr/bin/env bash
# Everyday use from a shell: everyday_test.sh DUOPAGER
# Standard input as the source and --output for the page files, the
# remembered settings (the defaults file), and the warnings on standard
# error: exit statuses, messages, and which files a run makes or keeps.
. "$(dirname "${BASH_SOURCE[0]}")/cli_lib.sh" "$1"
export XDG_CONFIG_HOME=$dir/config  # no remembered settings but the test's own
unset HOME

# The folder a case runs in, afresh: a source, an old page file of another
# source, a folder.
fresh() {
    rm -rf w && mkdir -p w/out && cd w || exit 1
    seq 1 150 >R.TXT
    printf 'keep\n' >old.odd
}
# What the case's folder holds besides what fresh() made, and whether that
# was kept: page files made, "old.odd changed" if it was.
made() {
    find . -type f ! -name R.TXT ! -name old.odd | sed 's|^\./||' | sort | paste -sd ' '
    printf 'keep\n' | cmp -s - old.odd || echo "old.odd changed"
}

# case STATUS STDERR FILES INPUT -- ARGS...: runs in a fresh folder with
# standard input from INPUT (a file there, or /dev/null for ''); STDERR is
# its whole text (printf %b), FILES the page files made (sorted, one line).
case_of() {
    local status=$1 err=$2 files=$3 input=${4:-/dev/null}
    shift 5
    fresh
    "$duopager" "$@" <"$input" >"$dir/out" 2>"$dir/err"
    local got=$?
    cd "$dir" || exit 1
    [ "$got" = "$status" ] || fail "$*: exit status $got, not $status: $(cat err)"
    printf '%b' "$err" | cmp -s - err || fail "$*: standard error: $(cat err)"
    [ "$(cd w && made)" = "$files" ] || fail "$*: files '$(cd w && made)', not '$files'"
}
try="Try 'duopager --help' for more information.\n"
case_of 0 '' 'ls.evn ls.odd' R.TXT -- --batch --output=ls -
case_of 0 '' 'out/ls.evn out/ls.odd' R.TXT -- --batch --output=out/ls -
case_of 0 '' 'out/R.evn out/R.odd' '' -- -b --output=out/ R.TXT
case_of 0 '' 'out/R.evn out/R.odd' '' -- -b --output=out R.TXT   # a folder that exists
case_of 0 '' 'out/x.evn out/x.odd' '' -- -b --out=out/x R.TXT
case_of 0 '' 'R.TXT.evn R.TXT.odd' '' -- -b --output=R.TXT R.TXT # the source's name as a stem
case_of 0 '' 'R.evn R.odd' '' -- -b -o 3 R.TXT                   # -o is the odd indentation
case_of 1 "duopager: Won't overwrite the source file old.odd\n" '' '' -- -b --output=old old.odd
case_of 1 "duopager: Won't overwrite the source file old.odd\n" '' old.odd -- -b --output=old -
case_of 1 "duopager: Can't open none/R.evn: No such file or directory\n" '' '' -- -b --output=none/ R.TXT
case_of 2 "duopager: reading standard input needs --output=NAME\n$try" '' R.TXT -- -b -
case_of 2 "duopager: reading standard input needs --batch (the form takes its keys from there)\n$try" '' R.TXT -- --output=x -
case_of 2 "duopager: --output=out/: standard input has no name for the page files there: give one, as in --output=out/NAME\n$try" '' R.TXT -- -b --output=out/ -
case_of 2 "duopager: option '--o' is ambiguous: --odd-indent, --odd-number-column, --output\n$try" '' '' -- -b --o=x R.TXT

# A folder that the user cannot write: the message names --output, and
# --output writes the page files elsewhere.  Root writes anywhere, so root
# runs this as nobody.
mkdir ro && seq 1 70 >ro/R.TXT && chmod a-w ro
mkdir free && chmod a+rwx free
if ! as_unprivileged; then
    echo "folder without write permission: skipped, nobody cannot run $duopager"
else
    "${as_user[@]}" "$duopager" -b --output=ro/ - <ro/R.TXT >out 2>err
    [ $? = 2 ] || fail "stdin into a folder without write permission: not refused as a usage error"
    "${as_user[@]}" "$duopager" -b ro/R.TXT >out 2>err
    [ $? = 1 ] || fail "read-only folder: status not 1"
    grep -qx "duopager: Can't open ro/R.evn: Permission denied (--output=NAME writes them elsewhere)" err ||
        fail "read-only folder: $(cat err)"
    "${as_user[@]}" "$duopager" -b --output=free/ ro/R.TXT >out 2>err || fail "--output=free/: $(cat err)"
    [ -s free/R.odd ] && [ -s free/R.evn ] || fail "--output=free/: $(ls free)"
    [ "$(ls ro)" = R.TXT ] || fail "read-only folder: $(ls ro)"
fi

# A man page from a pipe gives the bytes that the same text gives from a file.
if MANWIDTH=80 man -P cat ls >ls.txt 2>/dev/null && [ -s ls.txt ]; then
    MANWIDTH=80 man -P cat ls 2>/dev/null | "$duopager" --batch --output=ls - >pipe.out 2>err ||
        fail "man ls | duopager: $(cat err)"
    mkdir file && mv ls.txt file/ && (cd file && "$duopager" --batch ls.txt >../file.out 2>&1) ||
        fail "duopager ls.txt: $(cat file.out)"
    cmp -s ls.odd file/ls.odd && cmp -s ls.evn file/ls.evn || fail "man ls: a pipe and a file give other pages"
    cmp -s pipe.out file.out || fail "man ls: other summaries: $(diff pipe.out file.out)"
    [ -s err ] && fail "man ls: $(cat err)"
else
    echo "man ls: skipped, no man page for ls here (man-db, coreutils' pages)"
fi

# The remembered settings: saved (only the settings, --paper and
# --printer), read before the command line, added to, skipped.
pages() { cat "$1.odd" "$1.evn" | md5sum; }
seq 1 150 >S.TXT
"$duopager" -b --no-defaults -l 20 -e 3 --paper=letter --output=want S.TXT >want.out 2>&1
"$duopager" -l 20 --even-indent=3 --paper=letter --save-defaults </dev/null >out 2>err ||
    fail "--save-defaults: status $?: $(cat err)"
grep -qx "duopager: saved in $dir/config/duopager/defaults: --page-length=20 --even-indent=3 --paper=letter" err ||
    fail "--save-defaults: $(cat err)"
[ ! -s out ] && [ ! -e S.odd ] || fail "--save-defaults without FILE did more than save"
"$duopager" -b S.TXT >got.out 2>err || fail "a run on the remembered settings: $(cat err)"
[ "$(pages S)" = "$(pages want)" ] || fail "a run with none given does not take the remembered settings"
sed 's/want\./S./g' want.out | cmp -s - got.out || fail "remembered --paper: $(diff want.out got.out)"
"$duopager" -b -l 30 S.TXT >/dev/null 2>&1
"$duopager" -b --no-defaults -l 30 -e 3 --paper=letter --output=want S.TXT >/dev/null 2>&1
[ "$(pages S)" = "$(pages want)" ] || fail "the command line does not go over the remembered settings"
"$duopager" --odd-indent=2 --save-defaults </dev/null 2>err
[ "$(grep -v '^#' config/duopager/defaults)" = "$(printf -- '--page-length=20\n--odd-indent=2\n--even-indent=3\n--paper=letter')" ] ||
    fail "saving again does not add: $(cat config/duopager/defaults)"
"$duopager" -b --no-defaults S.TXT >/dev/null 2>&1
"$duopager" -b --no-defaults --output=want S.TXT >/dev/null 2>&1
[ "$(pages S)" = "$(pages want)" ] && [ "$(wc -l <S.odd)" -gt 66 ] || fail "--no-defaults takes remembered settings"
"$duopager" -l 5 --save-defaults -b S.TXT >out 2>err || fail "--save-defaults with a run: $(cat err)"
[ "$(head -c 14 out)" = "S.odd  15 page" ] || fail "--save-defaults with FILE did not run: $(cat out)"

# A bad line: exit 2, its number and the path ("~" for the home folder),
# nothing written; --no-defaults runs all the same.
mkdir -p home/.config/duopager
printf '# mine\n--odd-indent=4\n--page-length=0\n' >home/.config/duopager/defaults
rm -f S.odd S.evn
env -u XDG_CONFIG_HOME HOME="$dir/home" "$duopager" -b S.TXT >out 2>err
[ $? = 2 ] || fail "a bad line: status not 2"
printf 'duopager: ~/.config/duopager/defaults:3: --page-length=0: Number must be greater than zero\n' |
    cmp -s - err || fail "a bad line: $(cat err)"
[ ! -e S.odd ] || fail "a bad line: a page file was written"
env -u XDG_CONFIG_HOME HOME="$dir/home" "$duopager" -b --no-defaults S.TXT >out 2>err ||
    fail "--no-defaults with a bad defaults file: $(cat err)"
printf -- '--batch\n' >home/.config/duopager/defaults
env -u XDG_CONFIG_HOME HOME="$dir/home" "$duopager" -b S.TXT >out 2>err
[ $? = 2 ] && grep -qx 'duopager: ~/.config/duopager/defaults:1: --batch: only the settings, --paper and --printer are remembered' err ||
    fail "--batch in the defaults file: $(cat err)"
rm -rf config

# The warnings of wasted paper, on standard error, the summary as ever.
warns() {
    local expected=$1 input=$2
    shift 2
    "$duopager" --batch "$@" <"$input" >out 2>err || fail "$*: status $?: $(cat err)"
    printf '%b' "$expected" | cmp -s - err || fail "$*: warnings: $(cat err)"
    grep -q Warning out && fail "$*: a warning in the summary: $(cat out)"
}
printf 'a\nb\nc\n' >W.TXT
printf 'a\n\fb\n' >F.TXT
printf 'a\n\x1a\nb' >Z.TXT
warns '' /dev/null -n 1 --odd-number-column=70 W.TXT
warns 'duopager: Warning: no page numbers: a number column is set, but the number line is 0\n' /dev/null --odd-number-column=70 W.TXT
warns 'duopager: Warning: no page numbers: the number line is set, but both number columns are 0\n' /dev/null -n 1 W.TXT
warns 'duopager: Warning: page 2 is empty\n' /dev/null -l 1 F.TXT
warns 'duopager: Warning: the input ended at a Ctrl+Z at byte 3 of 5: the rest was not read\n' /dev/null Z.TXT
warns 'duopager: Warning: the input ended at a Ctrl+Z at byte 3: the rest was not read\n' <(cat Z.TXT) --output=P -

[ "$failures" -eq 0 ] || exit 1
echo ok
