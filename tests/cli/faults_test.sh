#!/usr/bin/env bash
# What a bug hunt found, as a shell meets it: faults_test.sh DUOPAGER
# A FIFO source without its writer yet, two runs on the same page files,
# control bytes in names and values, few descriptors, little address space,
# a summary that cannot be written.
. "$(dirname "${BASH_SOURCE[0]}")/cli_lib.sh" "$1"

seq 20000 >med.txt
"$duopager" --batch med.txt >/dev/null 2>&1 || fail "the reference run failed"
cp med.odd want.odd
cp med.evn want.evn
same_pages() { cmp -s med.odd want.odd && cmp -s med.evn want.evn; }

# A FIFO with no writer yet: the run waits for it, as cat does.
mkfifo p.txt
"$duopager" --batch p.txt >fifo.out 2>&1 &
run=$!
sleep 0.3
timeout 10 bash -c 'seq 1000 >p.txt' || fail "FIFO source: nobody read the FIFO"
wait "$run" || fail "FIFO source: status $?: $(cat fifo.out)"
grep -qx 'p.odd  8 pages (1, 3, ..., 15)' fifo.out || fail "FIFO source: $(cat fifo.out)"

# Two runs on the same page files: the second is refused at once and
# leaves the first one's files as they come out.
seq 4000000 >big.txt
cp big.txt big.doc
cp big.txt ref.txt
"$duopager" --batch ref.txt >/dev/null 2>&1
"$duopager" --batch big.txt >first.out 2>&1 &
first=$!
for _ in $(seq 1 500); do [ -e big.odd ] && break; sleep 0.002; done
"$duopager" --batch big.doc >second.out 2>&1
status=$?
wait "$first" || fail "two runs: the first failed: $(cat first.out)"
if [ $status = 0 ]; then
    echo "two runs: the first run was over before the second began"
else
    [ $status = 1 ] || fail "two runs: the second's status $status"
    grep -qx "duopager: Can't open big.odd: in use by another run of duopager" second.out ||
        fail "two runs: $(cat second.out)"
fi
cmp -s big.odd ref.odd && cmp -s big.evn ref.evn || fail "two runs: the page files mix both runs"

# Control bytes in names and values never reach the terminal raw: every
# message and the summary show them escaped, whatever standard error is.
title=$'t\e]2;PWNED\a.txt'
printf 'x\n' >"$title"
"$duopager" --batch "$title" >out 2>err || fail "escaped name: status $?"
head -n 2 out | cmp -s - <(printf 't\\033]2;PWNED\\007.odd  1 page (1)\nt\\033]2;PWNED\\007.evn  0 pages\n') ||
    fail "escaped name: $(head -n 2 out | od -c | head -3)"
grep -q $'\e' out err && fail "escaped name: an escape byte reached the output"
"$duopager" --batch $'x\e[2J.txt' >out 2>err
grep -qx "duopager: Can't open x\\\\033\\[2J.txt: No such file or directory" err || fail "escaped missing source: $(od -c err | head)"
"$duopager" --page-length=$'\e[2J' >out 2>err
grep -qx 'duopager: --page-length=\\033\[2J: Invalid Number' err || fail "escaped value: $(od -c err | head)"
"$duopager" --batch --paper=$'\e]0;x\a' med.txt >out 2>err
grep -q $'\e' err && fail "escaped paper: $(od -c err | head)"

# Few descriptors: the page files come first, the threads take what is left
# or do without.
# Only standard input, output and error are open, whatever the caller left open.
with_descriptors() {
    local n=$1 fd
    shift
    (
        for fd in /proc/$BASHPID/fd/*; do
            fd=${fd##*/}
            [ "$fd" -gt 2 ] && eval "exec $fd>&-"
        done
        ulimit -n "$n" && "$@"
    )
}
for n in 6 7 8 9 10 11 12 13; do
    rm -f med.odd med.evn
    with_descriptors $n "$duopager" --batch med.txt >/dev/null 2>err || fail "ulimit -n $n: $(cat err)"
    same_pages || fail "ulimit -n $n: other pages"
done

# Little address space: help and version as ever; a run that cannot have
# its buffers says so and writes nothing.
(ulimit -v 25000 && "$duopager" --version >out 2>err) || fail "ulimit -v, --version: status $?: $(cat err)"
grep -q '^duopager 2\.0$' out || fail "ulimit -v, --version: $(cat out)"
(ulimit -v 25000 && "$duopager" --help >out 2>err) || fail "ulimit -v, --help: status $?"
rm -f med.odd med.evn
(ulimit -v 16000 && "$duopager" --batch med.txt >out 2>err)
status=$?
[ $status = 1 ] || fail "ulimit -v, run: status $status"
grep -qx "duopager: Not enough memory for the run's buffers" err || fail "ulimit -v, run: $(cat err)"
[ -e med.odd ] || [ -e med.evn ] && fail "ulimit -v, run: a page file was made"

# A summary that cannot be written is a failure, with the reason.
"$duopager" --batch med.txt >/dev/full 2>err
status=$?
[ $status = 1 ] || fail "summary to a full disk: status $status"
grep -qx "duopager: Can't write standard output: No space left on device" err || fail "full: $(cat err)"
"$duopager" --batch med.txt 2>err | { exec <&-; sleep 0.5; }
status=${PIPESTATUS[0]}
[ "$status" = 1 ] || fail "summary to a closed pipe: status $status"
grep -qx "duopager: Can't write standard output: Broken pipe" err || fail "closed pipe: $(cat err)"
"$duopager" --help >/dev/full 2>err
[ $? = 1 ] || fail "help to a full disk: status not 1"

[ "$failures" -eq 0 ] || exit 1
echo ok
