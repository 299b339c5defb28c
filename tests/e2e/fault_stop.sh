#!/usr/bin/env bash
# Runs that must stop although the source never ends or a file waits, in the
# real program in tmux:
#
#   fault_stop.sh PROGRAM zero            the source is a link to /dev/zero (one
#                                         endless line); Esc stops the run: the
#                                         form comes back with the message, the
#                                         files are closed, little is written
#   fault_stop.sh PROGRAM zero-limit      the same source, its line written to
#                                         SRC.odd under a file size limit: the
#                                         first failed write stops the run, and
#                                         reading stops with it
#   fault_stop.sh PROGRAM zero-cpu        the same, under a CPU time limit of a
#                                         second: the run ends the program by
#                                         SIGXCPU (status 152), and the
#                                         terminal is given back first
#   fault_stop.sh PROGRAM silent SIGNAL   the source is a FIFO whose writer
#                                         sends nothing; SIGNAL ends the program
#   fault_stop.sh PROGRAM stalled SIGNAL  the odd page file is a FIFO whose
#                                         reader never reads; SIGNAL ends it
#
# After a signal: the exit status says it, the terminal is given back.  Each
# wait is a generous bound for "it stopped", not a measure of speed.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/tmux_lib.sh"
tmux_require

program=$1
case=$2
signal=${3:-}

dir=$(tmux_dir)
cd "$dir" || exit 1
helpers=()
trap 'for p in "${helpers[@]}"; do kill "$p" 2>/dev/null; done; _tmux_cleanup' EXIT

options=""
cpu_limit=':'
case $case in
    zero)
        ln -s /dev/zero SRC.TXT
        # The endless line is the first of its page and dropped (Header Lines
        # -1), so a correct run writes nothing while it reads; the file size
        # limit bounds what a wrong one could write.
        options="--header-lines=-1"
        ;;
    zero-limit)
        ln -s /dev/zero SRC.TXT
        ;;
    zero-cpu)
        ln -s /dev/zero SRC.TXT
        options="--header-lines=-1"
        cpu_limit='ulimit -S -t 1'  # seconds of processor time
        ;;
    silent)
        mkfifo SRC.TXT
        sleep 600 >SRC.TXT &  # the writer: opens the FIFO and never writes
        helpers+=($!)
        ;;
    stalled)
        perl -e 'for my $n (1 .. 60000) { printf "line %05d of a source for a stalled reader\n", $n }' >SRC.TXT
        mkfifo SRC.odd
        sleep 600 <SRC.odd &  # the reader: opens the FIFO and never reads
        helpers+=($!)
        ;;
esac

# The pane runs the program under a file size limit (KiB: what a run that
# went wrong could write), with no core file, its pid in the file "pid".
tmux_run_program 'ulimit -f 65536' 'ulimit -c 0' "$cpu_limit" \
    "sh -c 'echo \$\$ >\"$dir/pid\"; exec \"$program\" $options SRC.TXT'"

tmux_wait_for "Source File" || { tmux_fail "the form did not come up"; exit 1; }
pid=$(cat "$dir/pid")
tmux_keys C-j

# The files the program has open, by name.
open_files() { ls -l "/proc/$pid/fd" 2>/dev/null | sed -n 's/.* -> //p'; }

if [ "$case" = zero-cpu ]; then
    tmux_expect_status 152 60
    tmux_check_restored
    [ "$TMUX_FAILURES" -eq 0 ] || { tmux_screen >&2; exit 1; }
    echo "$case: ok"
    exit 0
fi

if [ "$case" = zero-limit ]; then
    tmux_wait_for "Can't write SRC.odd: File too large" 5 || tmux_fail "the write error did not stop the run"
    tmux_wait_for "Source File" || tmux_fail "the form is not back"
    sleep 0.5
    read=$(sed -n 's/^rchar: //p' "/proc/$pid/io")
    [ "$read" -lt $((256 << 20)) ] || tmux_fail "reading went on after the failed write: $read bytes"
    open_files | grep -q -e /dev/zero -e 'SRC\.' && tmux_fail "files still open: $(open_files)"
    tmux_keys Escape
    tmux_expect_status 0 5
    tmux_check_restored --no-keypad
    [ "$TMUX_FAILURES" -eq 0 ] || { tmux_screen >&2; exit 1; }
    echo "$case: ok"
    exit 0
fi

tmux_wait_for "Processing page" || tmux_fail "the run did not start"
sleep 0.5
[ -d "/proc/$pid" ] || tmux_fail "the program ended by itself"

if [ "$case" = zero ]; then
    tmux_screen | grep -q "Processing page  0001" || tmux_fail "the counter is not shown"
    tmux_keys Escape
    message="Stopped at page 1: SRC.odd and SRC.evn are incomplete"
    tmux_wait_for "$message" 5 || tmux_fail "Esc did not stop the run"
    tmux_wait_for "Source File" || tmux_fail "the form is not back"
    open_files | grep -q -e /dev/zero -e 'SRC\.' && tmux_fail "files still open: $(open_files)"
    size=$(cat SRC.odd SRC.evn | wc -c)
    [ "$size" -eq 0 ] || tmux_fail "the page files got $size bytes of a dropped line"
    # The settings are kept: the same run can start again, and Esc stops it again.
    tmux_keys C-j
    tmux_wait_for "Processing page" || tmux_fail "the second run did not start"
    tmux_keys Escape
    tmux_wait_for "$message" 5 || tmux_fail "Esc did not stop the second run"
    tmux_keys Escape
    status=0
else
    kill -"$signal" "$pid"
    status=$((128 + $(kill -l "$signal")))
fi

tmux_expect_status "$status" 5
tmux_check_restored

[ "$TMUX_FAILURES" -eq 0 ] || { tmux_screen >&2; exit 1; }
echo "$case ${signal:-Esc}: ok"
