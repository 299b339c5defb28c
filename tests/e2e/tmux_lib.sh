# tmux_lib.sh: run a program in a detached tmux server and read its screen
# back, for end-to-end tests.  Source it from a bash script.
#
# Each script gets its own server (its own socket, `tmux -L`), so tests never
# meet the user's tmux or each other; the server is killed when the script
# exits or the next tmux_start begins.  The window is 80 x 25 with no status
# line, and a pane stays on screen after its command ends (remain-on-exit,
# with no "Pane is dead" line), so that what the program left behind can
# still be read.
#
#   tmux_require               exit 77 (the test is skipped) if tmux is missing
#   tmux_start CMD             start a server with one window running the
#                              shell command line CMD.  Before the call:
#                              TMUX_TERM is TERM in the pane (default
#                              tmux-256color); TMUX_OPTIONS holds extra tmux
#                              configuration lines (e.g. "set -s extended-keys on")
#   tmux_keys KEY...           send-keys: tmux key names (Enter, C-j, Escape, F1,
#                              BSpace, ...) or words, as tmux send-keys takes them
#   tmux_text TEXT             send TEXT literally, character by character
#   tmux_screen                the pane's text, one line per row
#   tmux_screen_colours        the same with its SGR sequences (capture-pane -e)
#   tmux_look TEXT             how the first cell of TEXT is drawn, from the
#                              SGR sequences: "fg=F bg=B bold=0|1 reverse=0|1"
#                              with F and B the SGR colour numbers (30..37,
#                              90..97, 40..47, 100..107, 38:5:N) or "default"
#   tmux_wait_for TEXT [SECS]  poll the screen until it shows TEXT (a fixed
#                              string); default 10 s.  On timeout it prints the
#                              screen to stderr and returns 1
#   tmux_wait_dead [SECS]      poll until the pane's command has ended
#   tmux_pane FORMAT           a pane format, e.g. '#{cursor_flag}',
#                              '#{alternate_on}'.  Not '#{pane_dead_status}'
#                              for an exit status: under load tmux sometimes
#                              never collects it; have the pane's shell print
#                              the status instead
#   tmux_resize COLS ROWS      resize the window
#   tmux_kill                  kill the server now
#   tmux_dir                   a temporary folder of the test (also the pane's
#                              working folder), removed at exit
#   tmux_fail MSG...           print "FAIL: MSG" to stderr and count it in
#                              TMUX_FAILURES (0 at the start); the script goes
#                              on, and fails at its end when the count is not 0
#   tmux_check_restored [--no-keypad]
#                              after the pane's program has ended: the terminal
#                              is given back, that is the cursor shows, the
#                              normal screen is on, the keypad is back in its
#                              normal mode (not checked with --no-keypad), and
#                              the screen's line "modes: ..." (the tty modes,
#                              which the pane must print after the program)
#                              holds icanon echo isig icrnl ixon opost onlcr.
#                              Each check that fails is a tmux_fail
#   tmux_check_modes           that last check alone: the tty modes are back
#   tmux_modes_line            the shell command that prints that "modes: ..."
#                              line, for the script a pane runs after its program
#   tmux_run_program LINE...   tmux_start with a pane that runs the shell lines
#                              LINE... (bash, in the test's folder, from the
#                              file run.sh there), then prints "status=N" (the
#                              exit status of the last line), the modes line
#                              and "ended", and keeps the pane alive 60 s while
#                              it is read
#   tmux_expect_status N [SECS]
#                              after tmux_run_program: the pane shows "ended"
#                              within SECS (default 20) and its line
#                              "status=N"; a check that fails is a tmux_fail

TMUX_SOCKET=""
TMUX_FAILURES=0
# The tty modes a program must leave on, as tmux_modes_line prints them.
TMUX_COOKED_MODES="icanon echo isig icrnl ixon opost onlcr"

TMUX_DIR=$(mktemp -d)
trap _tmux_cleanup EXIT

tmux_require() {
    if ! command -v tmux >/dev/null 2>&1; then
        echo "tmux is not installed: test skipped"
        exit 77
    fi
}

tmux_dir() { echo "$TMUX_DIR"; }

_tmux() { tmux -L "$TMUX_SOCKET" "$@"; }

_tmux_cleanup() {
    tmux_kill
    rm -rf "$TMUX_DIR"
}

tmux_start() {
    unset TMUX
    tmux_kill
    TMUX_SOCKET="e2e-$$-$RANDOM"
    {
        echo "set -g status off"
        echo "set -g remain-on-exit on"
        echo "set -gq remain-on-exit-format ''"
        echo "set -g default-terminal '${TMUX_TERM:-tmux-256color}'"
        echo "set -g history-limit 0"
        [ -n "${TMUX_OPTIONS:-}" ] && printf '%s\n' "$TMUX_OPTIONS"
    } >"$TMUX_DIR/tmux.conf"
    _tmux -f "$TMUX_DIR/tmux.conf" new-session -d -x 80 -y 25 -c "$TMUX_DIR" "$1" </dev/null
}

tmux_keys() { _tmux send-keys "$@"; }
tmux_text() { _tmux send-keys -l -- "$1"; }
tmux_screen() { _tmux capture-pane -p; }
tmux_screen_colours() { _tmux capture-pane -p -e; }
tmux_pane() { _tmux display-message -p "$1"; }
tmux_resize() { _tmux resize-window -x "$1" -y "$2"; }
tmux_kill() { [ -z "$TMUX_SOCKET" ] || _tmux kill-server >/dev/null 2>&1; }

tmux_wait_for() {
    local text=$1 tries=$(( ${2:-10} * 10 ))
    while [ "$tries" -gt 0 ]; do
        tmux_screen | grep -qF -- "$text" && return 0
        sleep 0.1
        tries=$((tries - 1))
    done
    echo "the screen never showed: $text" >&2
    tmux_screen >&2
    return 1
}

tmux_wait_dead() {
    local tries=$(( ${1:-10} * 10 ))
    while [ "$tries" -gt 0 ]; do
        [ "$(tmux_pane '#{pane_dead}')" = 1 ] && return 0
        sleep 0.1
        tries=$((tries - 1))
    done
    echo "the pane's command never ended" >&2
    return 1
}

tmux_look() {
    tmux_screen_colours | awk -v target="$1" '
        function reset() { fg = "default"; bg = "default"; bold = 0; rev = 0 }
        function sgr(list,   n, p, i, v) {
            n = split(list, p, ";")
            if (n == 0) { n = 1; p[1] = 0 }
            for (i = 1; i <= n; i++) {
                v = p[i] + 0
                if (v == 0) reset()
                else if (v == 1) bold = 1
                else if (v == 22) bold = 0
                else if (v == 7) rev = 1
                else if (v == 27) rev = 0
                else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) fg = v
                else if (v == 39) fg = "default"
                else if ((v >= 40 && v <= 47) || (v >= 100 && v <= 107)) bg = v
                else if (v == 49) bg = "default"
                else if ((v == 38 || v == 48) && p[i + 1] == 5) {
                    if (v == 38) fg = "38:5:" p[i + 2]; else bg = "48:5:" p[i + 2]
                    i += 2
                }
            }
        }
        function add(text,   k) {
            for (k = 1; k <= length(text); k++) look[length(plain) + k] = "fg=" fg " bg=" bg " bold=" bold " reverse=" rev
            plain = plain text
        }
        BEGIN { reset() }
        {
            line = $0; plain = ""; split("", look)
            while (match(line, /\033\[[0-9;]*m/)) {
                add(substr(line, 1, RSTART - 1))
                sgr(substr(line, RSTART + 2, RLENGTH - 3))
                line = substr(line, RSTART + RLENGTH)
            }
            add(line)
            at = index(plain, target)
            if (at > 0) { print look[at]; found = 1; exit }
        }
        END { if (!found) print "not on the screen" }'
}

tmux_fail() {
    echo "FAIL: $*" >&2
    TMUX_FAILURES=$((TMUX_FAILURES + 1))
}

tmux_modes_line() {
    local pattern
    pattern=$(echo "$TMUX_COOKED_MODES" | tr ' ' '|')
    echo "echo \"modes: \$(stty -a | tr -s ' ;' '\\n\\n' | grep -x -E -- '-?($pattern)' | tr '\\n' ' ')\""
}

tmux_run_program() {
    {
        printf '%s\n' "$@"
        echo 'echo "status=$?"'
        tmux_modes_line
        echo 'echo ended'
        echo 'sleep 60'  # keeps the pane alive while it is read
    } >"$TMUX_DIR/run.sh"
    tmux_start "bash '$TMUX_DIR/run.sh'"
}

tmux_expect_status() {
    tmux_wait_for "ended" "${2:-20}" || { tmux_fail "the program did not end"; return; }
    tmux_screen | grep -qx "status=$1" ||
        tmux_fail "the exit status is not $1: $(tmux_screen | grep status=)"
}

tmux_check_restored() {
    [ "$(tmux_pane '#{cursor_flag}')" = 1 ] || tmux_fail "the cursor is still hidden"
    [ "$(tmux_pane '#{alternate_on}')" = 0 ] || tmux_fail "still on the full-screen screen"
    if [ "${1:-}" != --no-keypad ]; then
        [ "$(tmux_pane '#{keypad_cursor_flag}')" = 0 ] || tmux_fail "the keypad still transmits"
    fi
    tmux_check_modes
}

tmux_check_modes() {
    local modes m
    modes=$(tmux_screen | grep '^modes:')
    for m in $TMUX_COOKED_MODES; do
        [[ " $modes " == *" $m "* ]] || tmux_fail "tty mode $m is off after the end: $modes"
    done
}
