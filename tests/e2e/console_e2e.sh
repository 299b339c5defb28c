#!/usr/bin/env bash
# The terminal console end to end, in tmux: console_e2e.sh PROBE CASE
#
#   colours   the program's four attributes in 16 colours, in 8 and without colour
#   keys      Ctrl+Enter (C-Enter and C-j), Enter, Esc alone, with tmux's
#             extended-keys off and on; the bell
#   restore   the terminal after a normal end: cursor shown, normal screen,
#             cooked tty modes, modified-key reports off
#   signals   the same after SIGTERM while waiting for a key and while running,
#             and after a crash (SIGABRT)
#   hangup    a closed terminal ends the program, with or without SIGHUP
#   screen    a too small terminal gets a notice and the screen comes back;
#             Ctrl+L redraws and is not a key
#   refusals  no terminal, or an unknown TERM: a sentence and a failure status
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/tmux_lib.sh"
tmux_require

probe=$(realpath "$1")
what=$2

expect_look() {  # TEXT LOOK
    local got
    got=$(tmux_look "$1")
    [ "$got" = "$2" ] || tmux_fail "\"$1\" is drawn as \"$got\", not \"$2\""
}

# A script for the pane: runs the probe with ARGS, then shows its status, the
# tty modes and the first byte that Ctrl+Enter sends once it has ended.
after_script() {
    cat >"$(tmux_dir)/run.sh" <<EOF
"$probe" $*
echo "status=\$?"
$(tmux_modes_line)
stty raw -echo
echo "byte?"
first=\$(dd bs=1 count=1 2>/dev/null | od -An -tx1 | tr -d ' ')
stty sane
echo "first=\$first"
EOF
    echo "sh $(tmux_dir)/run.sh"
}

# While the probe runs: the terminal is in the modes that the end must undo.
# Raw input: Enter and Ctrl+J stay apart (no CR to LF), Ctrl+S and Ctrl+Q are
# keys (no flow control), Ctrl+C is a key (no signal from the keyboard).
modes_of() {
    stty -F "$1" -a | tr -s ' ;' '\n\n' | grep -x -E -- '-?(icanon|echo|isig|icrnl|ixon|opost|onlcr)' | tr '\n' ' '
}

expect_taken_over() {
    local modes m
    [ "$(tmux_pane '#{alternate_on} #{cursor_flag}')" = "1 0" ] || tmux_fail "the probe did not take the terminal over"
    modes=$(modes_of "$(tmux_pane '#{pane_tty}')")
    for m in -icanon -echo -isig -icrnl -ixon; do
        [[ " $modes " == *" $m "* ]] || tmux_fail "tty mode ${m#-} is on while the probe runs: $modes"
    done
}

# The checks after the probe has ended with STATUS.
expect_restored() {
    local status=$1
    tmux_wait_for "status=$status" || tmux_fail "the probe did not end with status $status"
    tmux_wait_for "byte?" || return
    tmux_check_restored
    tmux_keys C-Enter
    tmux_keys x
    tmux_wait_for "first=" || return
    # tmux reports Ctrl+Enter as ESC [ 13 ; 5 u only while modified keys are asked for.
    tmux_screen | grep -q "first=1b" && tmux_fail "Ctrl+Enter still arrives as an escape sequence"
}

probe_pid() {
    tmux_screen | sed -n 's/^mode [0-9]* pid \([0-9]*\).*/\1/p'
}

case "$what" in
colours)
    for term in tmux-256color screen nocolour; do
        if [ "$term" = nocolour ]; then
            TMUX_TERM=tmux-256color tmux_start "env NO_COLOR=1 $probe"
        else
            TMUX_TERM=$term tmux_start "env -u NO_COLOR $probe"
        fi
        tmux_wait_for "ready" || { tmux_fail "$term: the probe did not start"; continue; }
        case $term in
        tmux-256color)
            expect_look "title 2F" "fg=97 bg=42 bold=0 reverse=0"
            expect_look "label 07" "fg=37 bg=40 bold=0 reverse=0"
            expect_look "status 79" "fg=94 bg=47 bold=0 reverse=0"
            expect_look "value 1F" "fg=97 bg=44 bold=0 reverse=0"
            tmux_wait_for "mode 3" || tmux_fail "$term: not the colour video mode" ;;
        screen)
            expect_look "title 2F" "fg=37 bg=42 bold=1 reverse=0"
            expect_look "label 07" "fg=37 bg=40 bold=0 reverse=0"
            expect_look "status 79" "fg=34 bg=47 bold=1 reverse=0"
            expect_look "value 1F" "fg=37 bg=44 bold=1 reverse=0" ;;
        nocolour)
            expect_look "title 2F" "fg=default bg=default bold=1 reverse=1"
            expect_look "label 07" "fg=default bg=default bold=0 reverse=0"
            expect_look "status 79" "fg=default bg=default bold=0 reverse=1"
            expect_look "value 1F" "fg=default bg=default bold=1 reverse=0"
            tmux_wait_for "mode 7" || tmux_fail "$term: not the monochrome video mode" ;;
        esac
        tmux_kill
    done ;;
keys)
    # tmux 3.3a sends Ctrl+Enter only to a program that asked for modified
    # keys, as ESC [ 13 ; 5 u, whatever its extended-keys option says.
    for extended in off on; do
        TMUX_OPTIONS="set -s extended-keys $extended" tmux_start "$probe 1071"
        tmux_wait_for "ready" || { tmux_fail "the probe did not start"; continue; }
        tmux_keys C-Enter
        tmux_wait_for "key 1: 1C0A" || tmux_fail "extended-keys $extended: C-Enter is not Ctrl+Enter"
        tmux_keys C-j
        tmux_wait_for "key 2: 1C0A" || tmux_fail "extended-keys $extended: C-j is not Ctrl+Enter"
        tmux_text $'\e[27;5;13~'
        tmux_wait_for "key 3: 1C0A" || tmux_fail "extended-keys $extended: the xterm form is not Ctrl+Enter"
        tmux_keys Enter
        tmux_wait_for "key 4: 1C0D" || tmux_fail "extended-keys $extended: Enter is not Enter"
        tmux_keys Escape
        tmux_wait_for "key 5: 011B" || tmux_fail "extended-keys $extended: Escape alone is not Esc"
        tmux_keys a
        tmux_wait_for "key 6: 1E61" || tmux_fail "extended-keys $extended: the key after Escape is lost"
        tmux_keys Tab BTab BSpace Up F1
        tmux_wait_for "key 11: 3B00" || tmux_fail "extended-keys $extended: editing keys"
        tmux_screen | grep -q "key 7: 0F09" || tmux_fail "Tab"
        tmux_screen | grep -q "key 8: 0F00" || tmux_fail "Shift+Tab"
        tmux_screen | grep -q "key 9: 0E08" || tmux_fail "Backspace"
        tmux_screen | grep -q "key 10: 4800" || tmux_fail "Up"
        [ "$(tmux_pane '#{window_bell_flag}')" = 0 ] || tmux_fail "a bell before putch(7)"
        tmux_keys F2
        tmux_wait_for "key 12: 3C00" || tmux_fail "F2"
        [ "$(tmux_pane '#{window_bell_flag}')" = 1 ] || tmux_fail "putch(7) did not sound the bell"
        tmux_kill
    done ;;
restore)
    tmux_start "$(after_script 1071)"
    tmux_wait_for "ready" || tmux_fail "the probe did not start"
    expect_taken_over
    tmux_keys q
    expect_restored 0 ;;
signals)
    for mode in waiting running abort; do
        case $mode in
        waiting)
            tmux_start "$(after_script)"
            tmux_wait_for "ready" || { tmux_fail "the probe did not start"; continue; }
            expect_taken_over
            kill -TERM "$(probe_pid)"
            expect_restored 143 ;;
        running)
            tmux_start "$(after_script --run)"
            tmux_wait_for "pages/s" 30 || { tmux_fail "the probe did not run"; continue; }
            tmux_screen | grep -o '[0-9]* pages/s' | sed 's/^/page counter: /'
            expect_taken_over
            kill -TERM "$(probe_pid)"
            expect_restored 143 ;;
        abort)
            tmux_start "$(after_script --abort)"
            tmux_wait_for "ready" || { tmux_fail "the probe did not start"; continue; }
            expect_taken_over
            tmux_keys a
            expect_restored 134 ;;
        esac
    done ;;
hangup)
    # With SIGHUP, and with SIGHUP ignored, so that only reading finds the end.
    for way in signal read; do
        if [ "$way" = signal ]; then
            tmux_start "exec $probe"
        else
            tmux_start "trap '' HUP; exec $probe"
        fi
        tmux_wait_for "ready" || { tmux_fail "the probe did not start"; continue; }
        pid=$(probe_pid)
        tmux_kill
        tries=50
        while kill -0 "$pid" 2>/dev/null && [ $tries -gt 0 ]; do sleep 0.1; tries=$((tries - 1)); done
        if kill -0 "$pid" 2>/dev/null; then
            tmux_fail "hang-up ($way): the probe goes on"
            kill -KILL "$pid"
        fi
    done ;;
screen)
    tmux_start "$probe 1071"
    tmux_wait_for "ready" || tmux_fail "the probe did not start"
    tmux_resize 60 20
    tmux_wait_for "Please make it at least 80 x 25." || tmux_fail "no notice when too small"
    tmux_resize 80 25
    tmux_wait_for "status 79" || tmux_fail "the screen did not come back"
    tmux_screen | grep -q "Please make" && tmux_fail "the notice stayed"
    tmux_keys C-l a
    tmux_wait_for "key 1: 1E61" || tmux_fail "Ctrl+L reached the program as a key"
    expect_look "status 79" "fg=94 bg=47 bold=0 reverse=0" ;;
refusals)
    tmux_start "TERM=no-such-terminal $probe; echo \"status=\$?\"; $probe </dev/null; echo \"status=\$?\""
    tmux_wait_for 'the terminal type "no-such-terminal" is unknown' || tmux_fail "unknown TERM"
    tmux_wait_for "standard input and output must be a terminal" || tmux_fail "no terminal"
    [ "$(tmux_screen | grep -c 'status=1')" = 2 ] || tmux_fail "a refusal did not fail" ;;
*)
    echo "unknown case $what" >&2
    exit 2 ;;
esac

[ "$TMUX_FAILURES" = 0 ] && echo "$what: passed"
[ "$TMUX_FAILURES" = 0 ]
