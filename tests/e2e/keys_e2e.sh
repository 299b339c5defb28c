#!/usr/bin/env bash
# The keys that must never fool the program, in the real program in tmux:
# keys_e2e.sh DUOPAGER CASE
#
#   alt        Alt+Enter and Alt+Tab in the form: it stays, with a beep
#   escflood   300,000 Esc bytes pasted: no crash, the form stays
#   ctrlc      Ctrl+C in the form, and during a run: exit status 130, the
#              terminal given back
#   suspend    Ctrl+Z in the form (and SIGTSTP from outside): the shell's
#              modes clean while suspended, no key report left on; `fg`
#              brings the form back; Ctrl+Z during a run, and `fg` goes on
#              with the run, which Esc then stops
#   typeahead  text typed during a long run is not executed by the shell
#              after the program ends
#   extended   tmux with extended-keys on: the help line names Ctrl+J until
#              tmux passes on a modified key in its reported form (Shift+Space
#              as Esc [ 32 ; 2 u, which types a blank in the field), then
#              Ctrl+Return, at once, with the cursor still in the field; and
#              Ctrl+Return starts the run
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/tmux_lib.sh"
tmux_require

duopager=$(realpath "$1")
what=$2
dir=$(tmux_dir)
form="Press Esc to QUIT."

# A script for the shell while the program is suspended or has ended: the
# tty modes, and the first byte that Ctrl+Enter sends (an escape sequence
# only while a key report mode is on).
cat >"$dir/check.sh" <<EOF
$(tmux_modes_line)
modes=\$(stty -g)
stty raw -echo
echo "byte?"
first=\$(dd bs=1 count=1 2>/dev/null | od -An -tx1 | tr -d ' ')
stty "\$modes"
echo "first=\$first"
EOF

# An interactive shell with job control, in the test's folder.
start_shell() {
    tmux_start "env PS1='shell$ ' HISTFILE=/dev/null bash --norc --noprofile -i"
    tmux_wait_for 'shell$' || tmux_fail "no shell prompt"
}

# Runs `command` in the shell and waits for its line OUT.
shell() {
    tmux_text "$1"
    tmux_keys Enter
    [ -z "${2:-}" ] || tmux_wait_for "$2" 20 || tmux_fail "\"$1\" did not show $2"
}

# Checks the modes and the key reports from check.sh, run in the shell.
expect_shell_clean() {
    tmux_keys C-l
    shell "clear; sh check.sh" "byte?"
    tmux_keys C-Enter
    tmux_keys x
    tmux_wait_for "first=" || return
    tmux_screen | grep -q "first=1b" && tmux_fail "$1: Ctrl+Enter still arrives as an escape sequence"
    tmux_check_restored
}

case $what in
alt)
    # Each key in a fresh pane, so that its own beep is seen.
    for key in M-Enter M-Tab; do
        tmux_run_program "\"$duopager\""
        tmux_wait_for "$form" || { tmux_fail "the form did not come up"; continue; }
        tmux_text "X"
        tmux_wait_for "Source File        :X" || continue
        tmux_keys "$key"
        # Still in the same field: a new edit of it, where Y replaces the value.
        tmux_text "Y"
        tmux_wait_for "Source File        :Y " || tmux_fail "$key: the form did not stay in its field"
        tmux_screen | grep -q "status=" && tmux_fail "$key ended the program"
        [ "$(tmux_pane '#{window_bell_flag}')" = 1 ] || tmux_fail "$key gave no beep"
        tmux_keys Escape
        tmux_wait_for "status=0" || tmux_fail "Esc did not end the program"
    done ;;
escflood)
    # A generous Esc delay, so that a pause of the busy machine inside the
    # paste cannot turn an Esc of it into one on its own.
    tmux_run_program "ESCDELAY=500 \"$duopager\""
    tmux_wait_for "$form" || tmux_fail "the form did not come up"
    head -c 300000 /dev/zero | tr '\0' '\033' >"$dir/escs"
    tmux -L "$TMUX_SOCKET" load-buffer "$dir/escs"
    tmux -L "$TMUX_SOCKET" paste-buffer -d
    tmux_text "AFTER"
    tmux_wait_for "Source File        :AFTER" 60 || tmux_fail "the form did not come through the flood"
    tmux_screen | grep -q "status=" && tmux_fail "the flood ended the program: $(tmux_screen | grep status=)"
    tmux_keys Escape
    tmux_wait_for "status=0" || tmux_fail "Esc did not end the program" ;;
ctrlc)
    tmux_run_program "\"$duopager\""
    tmux_wait_for "$form" || tmux_fail "the form did not come up"
    tmux_text "SRC"
    tmux_keys C-c
    tmux_expect_status 130  # Ctrl+C ends the program as SIGINT does
    tmux_check_restored
    # During a run: a source that never ends (its endless line dropped).
    ln -s /dev/zero "$dir/ZERO.TXT"
    tmux_run_program "\"$duopager\" --header-lines=-1 ZERO.TXT"
    tmux_wait_for "$form" || tmux_fail "the form did not come up"
    tmux_keys C-j
    sleep 1
    tmux_screen | grep -q "status=" && tmux_fail "the run ended by itself"
    tmux_keys C-c
    tmux_expect_status 130  # and ends a run as SIGINT does
    tmux_check_restored ;;
suspend)
    start_shell
    shell "cd '$dir'"
    for how in key signal; do
        rm -f pid
        shell "sh -c 'echo \$\$ >pid; exec \"$duopager\"'" "$form"
        tmux_text "NAME"
        tmux_wait_for "Source File        :NAME" || continue
        if [ $how = key ]; then
            tmux_keys C-z
        else
            kill -TSTP "$(cat "$dir/pid")"
        fi
        tmux_wait_for "Stopped" || { tmux_fail "$how: the program did not stop"; break; }
        expect_shell_clean "$how"
        shell "clear; fg" "$form"
        tmux_wait_for "Source File        :NAME" || tmux_fail "$how: the form did not come back whole"
        [ "$(tmux_pane '#{alternate_on}')" = 1 ] || tmux_fail "$how: not on the full-screen screen after fg"
        # Ctrl+Enter is reported again (tmux sends it only while asked to).
        tmux_keys C-Enter
        tmux_wait_for "Can't open NAME" || tmux_fail "$how: Ctrl+Enter is not reported after fg"
        tmux_keys Escape
        tmux_wait_for "shell\$" || tmux_fail "$how: Esc did not end the program"
        shell "clear; echo status=\$?" "status=0"
    done
    # During a run: a source that never ends (its endless line dropped).
    ln -s /dev/zero "$dir/ZERO.TXT"
    shell "clear; '$duopager' --header-lines=-1 ZERO.TXT" "$form"
    tmux_keys C-j
    sleep 1
    tmux_keys C-z
    tmux_wait_for "Stopped" || tmux_fail "run: the program did not stop"
    expect_shell_clean run
    shell "clear; fg"
    tmux_wait_for "Source File        :ZERO.TXT" || tmux_fail "run: the screen did not come back"
    tmux_keys Escape
    tmux_wait_for "Stopped at page" || tmux_fail "run: Esc did not stop the run after fg"
    tmux_keys Escape
    tmux_wait_for "shell\$" || tmux_fail "run: Esc did not end the program"
    ;;
typeahead)
    # The source is a FIFO that a writer holds open without writing for a
    # while: the run waits in its first read, and the user types meanwhile.
    start_shell
    shell "cd '$dir'"
    mkfifo "$dir/SLOW.TXT"
    shell "(sleep 4; printf 'line\\n') <>SLOW.TXT >SLOW.TXT &"
    shell "clear; '$duopager'; echo status=\$?" "$form"
    tmux_text "SLOW.TXT"
    tmux_keys C-j
    sleep 0.5
    tmux_text "touch TYPED"
    tmux_keys Enter
    tmux_wait_for "status=" 30 || tmux_fail "the run did not end"
    shell "echo shell-alive" "shell-alive"
    [ -e "$dir/TYPED" ] && tmux_fail "text typed during the run was executed by the shell"
    [ -f "$dir/SLOW.odd" ] || tmux_fail "the run wrote no page file" ;;
extended)
    TMUX_OPTIONS="set -s extended-keys on" tmux_run_program "\"$duopager\""
    tmux_wait_for "Press Esc to QUIT.   Press Ctrl+J to CONTINUE" || tmux_fail "the form did not come up"
    tmux_text "AB"
    tmux_keys Left Left
    tmux_wait_for "Source File        :AB" || tmux_fail "no text typed"
    tmux_screen | grep -q "Ctrl+Return" && tmux_fail "Ctrl+Return named before tmux showed it"
    tmux_keys S-Space
    tmux_wait_for "Press Esc to QUIT.   Press Ctrl+Return to CONTINUE" ||
        tmux_fail "the help line did not change once tmux passed on a modified key"
    # Still in the field, the cursor where it was: the blank replaced A.
    tmux_text "Q"
    tmux_wait_for "Source File        : Q" || tmux_fail "the edit did not go on where it was"
    tmux_keys C-Enter
    tmux_wait_for "Can't open Q: No such file or directory" || tmux_fail "Ctrl+Return did not start the run"
    tmux_keys Escape
    tmux_expect_status 0
    tmux_check_restored ;;
*)
    echo "unknown case: $what" >&2
    exit 2 ;;
esac

[ "$TMUX_FAILURES" -eq 0 ] || exit 1
echo "ok: $what"
