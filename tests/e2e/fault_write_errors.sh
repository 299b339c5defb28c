#!/usr/bin/env bash
# Writes that the system refuses with a signal as well as an error: a limit
# on file size (ulimit -f), the way a quota fills up, and a page file that is
# a pipe whose reader has gone.  The real program in tmux reports the page
# file that could not be written, the form comes back, and Esc then ends the
# program normally with the terminal given back and the source untouched.
#
#   fault_write_errors.sh PROGRAM CASE     CASE: file-limit or broken-pipe
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/tmux_lib.sh"
tmux_require

program=$1
case=$2

dir=$(tmux_dir)
cd "$dir" || exit 1

# 3 MiB of numbered lines: more than the odd page file's buffer of text.
perl -e 'for my $n (1 .. 60000) { printf "line %05d of a source larger than the limit\n", $n }' >SRC.TXT
cp SRC.TXT SRC.copy

if [ "$case" = file-limit ]; then
    limit='ulimit -f 512'  # KiB
    message="Can't write SRC.odd: File too large"
else
    limit=':'
    message="Can't write SRC.odd: Broken pipe"
    mkfifo SRC.odd
    head -c 1 SRC.odd >/dev/null &  # reads once and goes
fi

# The pane runs the program under the limit, if any.
tmux_run_program "$limit" "\"$program\""

tmux_wait_for "Source File" || { tmux_fail "the form did not come up"; exit 1; }
tmux_text "SRC.TXT"
tmux_keys C-j
tmux_wait_for "$message" 20 || tmux_fail "the write error was not reported"
tmux_wait_for "Source File" || tmux_fail "the form is not back"
tmux_keys Escape
tmux_expect_status 0 20
tmux_check_restored --no-keypad
cmp -s SRC.TXT SRC.copy || tmux_fail "the source was changed"

[ "$TMUX_FAILURES" -eq 0 ] || { tmux_screen >&2; exit 1; }
echo "$case: ok"
