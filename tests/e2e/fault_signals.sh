#!/usr/bin/env bash
# SIGTERM and SIGHUP reach the real program in tmux, while the form waits for
# a key and while pages are being written: the terminal is given back, the
# exit status says the signal ended the program, and the source is untouched.
#
#   fault_signals.sh PROGRAM SIGNAL WHEN     SIGNAL: TERM or HUP; WHEN: form or run
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/tmux_lib.sh"
tmux_require

program=$1
signal=$2
when=$3

dir=$(tmux_dir)
cd "$dir" || exit 1

if [ "$when" = run ]; then
    # A sparse source of 32 GiB: in each MiB a line of NUL bytes, then a
    # short line.  With source pages of two lines and the first one dropped,
    # the run takes its time but writes little.
    perl -e 'open(my $f, "+>", "SRC.TXT") or die;
             for my $k (1 .. 32768) { seek($f, $k * 1048576 - 12, 0); printf $f "\nkept %05d\n", $k; }
             close($f);' || exit 1
else
    printf 'first line\nsecond line\n' >SRC.TXT
    cp SRC.TXT SRC.copy
fi
before=$(stat -c '%s %Y %Z' SRC.TXT)

# The pane runs the program with its pid in the file "pid".
tmux_run_program "sh -c 'echo \$\$ >\"$dir/pid\"; exec \"$program\"'"

tmux_wait_for "Source File" || { tmux_fail "the form did not come up"; exit 1; }
if [ "$when" = run ]; then
    # Source File SRC.TXT, Source Page Length 2, Header Lines -1, Ctrl+Enter.
    tmux_text "SRC.TXT"
    tmux_keys Tab Tab
    tmux_text "2  "
    tmux_keys Tab Tab Tab Tab Tab Tab Tab Tab
    tmux_keys -l -- "-1 "
    tmux_keys C-j
    tmux_wait_for "Processing page" || tmux_fail "the run did not start"
    sleep 1
    tmux_screen | grep -o 'Processing page *[0-9]*' || tmux_fail "no page counter"
fi
pid=$(cat "$dir/pid")
kill -"$signal" "$pid"

status=$((128 + $(kill -l "$signal")))
tmux_expect_status "$status" 20
tmux_check_restored

[ "$(stat -c '%s %Y %Z' SRC.TXT)" = "$before" ] || tmux_fail "the source was changed"
if [ "$when" = form ]; then
    cmp -s SRC.TXT SRC.copy || tmux_fail "the source was changed"
    [ ! -e SRC.odd ] && [ ! -e SRC.evn ] || tmux_fail "page files were made without a run"
else
    [ -s SRC.odd ] && [ -s SRC.evn ] || tmux_fail "no pages were written before the signal"
    # The run stopped part way: the last kept line is not there.
    ! grep -q "kept 32768" SRC.evn || tmux_fail "the run went on to the end after SIG$signal"
fi

[ "$TMUX_FAILURES" -eq 0 ] || { tmux_screen >&2; exit 1; }
echo "SIG$signal while the $when: ok"
