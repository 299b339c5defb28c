#!/usr/bin/env bash
# The command line as a shell meets it: batch_test.sh DUOPAGER
# Each case: the arguments, the exit status, what standard output and
# standard error hold, and which page files exist afterwards.
. "$(dirname "${BASH_SOURCE[0]}")/cli_lib.sh" "$1"

# check STATUS STDOUT STDERR -- ARGS...: runs the program with no standard
# input.  STDOUT and STDERR are the whole output (printf %b: '' for nothing),
# or with a leading ^ a grep -E pattern for its first line.
check() {
    local status=$1 out=$2 err=$3
    shift 4
    rm -f SRC.odd SRC.evn
    "$duopager" "$@" </dev/null >out 2>err
    local got=$?
    [ "$got" = "$status" ] || fail "$*: exit status $got, not $status"
    same out "$out" || fail "$*: standard output: $(cat out)"
    same err "$err" || fail "$*: standard error: $(cat err)"
}
same() {
    case $2 in
        ^*) head -1 "$1" | grep -qE -- "$2" ;;
        *) printf '%b' "$2" | cmp -s - "$1" ;;
    esac
}

printf 'a\nb\nc\n' >SRC.TXT
# The page files' lines, then the print commands (tests/print).
summary_is() { printf '%b' "$1" | cmp -s - <(head -n 2 out) || fail "summary: $(cat out)"; }
check 0 '^SRC.odd  2 pages \(1, 3\)$' '' -- --batch -l 1 SRC.TXT
summary_is 'SRC.odd  2 pages (1, 3)\nSRC.evn  1 page (2)\n'
printf 'a\r\nc\r\n' | cmp -s - SRC.odd || fail "SRC.odd: $(od -c SRC.odd)"
check 0 '^SRC.odd  1 page \(1\)$' '' -- -b SRC.TXT
summary_is 'SRC.odd  1 page (1)\nSRC.evn  0 pages\n'
check 2 '' 'duopager: --page-length=0: Number must be greater than zero\n' -- -b --page-length=0 SRC.TXT
[ -e SRC.odd ] && fail "a usage error wrote SRC.odd"
check 2 '' "duopager: unknown option '--bogus'\nTry 'duopager --help' for more information.\n" -- --bogus
check 2 '' "^duopager: --batch needs a FILE\$" -- --batch
check 1 '' "duopager: Can't open NOFILE: No such file or directory\n" -- -b NOFILE
check 0 '^Usage: duopager \[OPTION\]\.\.\. \[FILE\]$' '' -- --help
check 0 '^Usage: duopager ' '' -- -h
check 0 '^duopager 2\.0$' '' -- --version
# The form needs a terminal; the command line says so before anything else.
check 1 '' 'duopager: standard input and output must be a terminal\n' -- SRC.TXT

# A page file that cannot be created: status 1, the reason, nothing
# written, the source kept.  Root writes anywhere, so root runs this case as
# nobody, in a folder that nobody may read.
mkdir ro && printf 'x\n' >ro/R.TXT && chmod a-w ro
if ! as_unprivileged; then
    echo "read-only folder: skipped, nobody cannot run $duopager"
else
    "${as_user[@]}" "$duopager" -b ro/R.TXT >out 2>err
    [ $? = 1 ] || fail "read-only folder: status not 1"
    same err "duopager: Can't open ro/R.evn: Permission denied (--output=NAME writes them elsewhere)\n" ||
        fail "read-only folder: $(cat err)"
    [ "$(ls ro)" = R.TXT ] || fail "read-only folder: $(ls ro)"
    printf 'x\n' | cmp -s - ro/R.TXT || fail "read-only folder: the source changed"
fi
# A full disk: status 1 and the reason.
ln -s /dev/full SRC.odd 2>/dev/null
"$duopager" -b SRC.TXT >out 2>err
[ $? = 1 ] || fail "full disk: status not 1"
grep -qx "duopager: Can't write SRC.odd: No space left on device" err || fail "full disk: $(cat err)"
[ ! -s out ] || fail "full disk: a summary: $(cat out)"
rm -f SRC.odd

[ "$failures" -eq 0 ] || exit 1
echo ok
