#!/usr/bin/env bash
# The program in real terminals on a virtual X display, with real key
# presses (xdotool): terminals_e2e.sh DUOPAGER TERMINAL CASE
#
#   TERMINAL  xterm, kitty, mlterm, urxvt or zutty
#   CASE      run: Ctrl+Return and z pressed before the program, as the shell
#             gets them; then REPORT.TXT typed with its capitals, then the key
#             that the help line names (Ctrl+Return where the terminal
#             reports it, Ctrl+J in urxvt) writes the page files; afterwards
#             the terminal is given back: the tty modes cooked, the key
#             reports as they were found (Ctrl+Return and z send the same
#             bytes as before: CR, or in zutty, which reports modified keys
#             from its start, Esc [ 27 ; 5 ; 13 ~), and nothing but the keys
#             typed after the end reaches the shell
#             esc: Esc quits at once, with status 0
#
# The program runs under script(1), which passes every byte through and
# keeps a copy of what the program wrote: that is how the help line and the
# key report modes are read back.
set -u
here=$(cd "$(dirname "$0")" && pwd)
duopager=$(realpath "$1")
terminal=$2
what=$3

for tool in Xvfb xdotool script; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed: test skipped"; exit 77; }
done
case $terminal in
xterm) command=(xterm -geometry 100x30 -e) ;;
kitty) command=(kitty -o remember_window_size=no -o initial_window_width=100c -o initial_window_height=30c) ;;
mlterm) command=(mlterm --geometry 100x30 -e) ;;
urxvt) command=(urxvt -geometry 100x30 -e) ;;
zutty) command=(zutty -geometry 100x30 -e) ;;
*) echo "unknown terminal $terminal" >&2; exit 2 ;;
esac
command -v "${command[0]}" >/dev/null || { echo "${command[0]} is not installed: test skipped"; exit 77; }

dir=$(mktemp -d)
failures=0
xvfb=""
term_pid=""
cleanup() {
    [ "$failures" != 0 ] && [ -n "${E2E_KEEP:-}" ] && cp -r "$dir" "$E2E_KEEP"
    [ -n "$term_pid" ] && kill "$term_pid" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $terminal $what: $*" >&2
    failures=$((failures + 1))
}

# Polls until the shell test CONDITION holds; SECS (default 30) at most.
wait_until() {
    local tries=$(( ${2:-30} * 10 ))
    while [ "$tries" -gt 0 ]; do
        eval "$1" && return 0
        sleep 0.1
        tries=$((tries - 1))
    done
    return 1
}

# A display of our own.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
wait_until '[ -s "$dir/display" ]' 30 || { echo "Xvfb did not start" >&2; cat "$dir/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$dir/display")"

printf 'odd one\nodd two\n\fevens\n' >"$dir/REPORT.TXT"

# What runs in the terminal: for the run case the bytes of the keys pressed
# before the program; the program, its status and the tty modes; and then
# the bytes of the keys pressed after it.  Keys are read in raw mode up to
# a z, and kept in hex.
cat >"$dir/run.sh" <<EOF
cd "$dir"
modes=\$(stty -g)
keys_up_to_z() {  # FILE: FILE.ready once the keys are read raw
    stty raw -echo
    : >"\$1.tmp"
    touch "\$1.ready"
    while :; do
        byte=\$(timeout --foreground 20 dd bs=1 count=1 2>/dev/null | od -An -tx1 | tr -d ' \\n')
        [ -n "\$byte" ] || break
        printf '%s' "\$byte" >>"\$1.tmp"
        [ "\$byte" = 7a ] && break
    done
    stty "\$modes"
    mv "\$1.tmp" "\$1"
}
# As a user would, start the program in a terminal that is up and answering:
# a busy machine can take seconds to bring a new terminal up.
stty raw -echo
printf '\033[c'
IFS= read -r -s -d c -t 60 _
stty "\$modes"
[ "$what" = run ] && keys_up_to_z "$dir/before"
script -q -f -e -c "'$duopager'" "$dir/log" </dev/tty >/dev/tty
echo "\$?" >"$dir/status.tmp"
stty -a | tr -s ' ;' '\\n\\n' | grep -x -E -- '-?(icanon|echo|isig|icrnl|ixon|opost|onlcr)' | tr '\\n' ' ' >"$dir/modes"
mv "$dir/status.tmp" "$dir/status"
keys_up_to_z "$dir/after"
EOF

export LIBGL_ALWAYS_SOFTWARE=1  # kitty draws with OpenGL: software on a virtual display
mkdir -p "$dir/home"

case $terminal in
urxvt) expected="Press Ctrl+J to CONTINUE" continue_key=ctrl+j ;;
*) expected="Press Ctrl+Return to CONTINUE" continue_key=ctrl+Return ;;
esac
# Ctrl+Return and z as the shell gets them, with the terminal as it starts.
case $terminal in
zutty) found_keys=1b5b32373b353b31337e7a ;;  # modifyOtherKeys 1 from its start
*) found_keys=0d7a ;;
esac

# The form is up once its help line has been written.
help_line() { grep -a -o 'Press Ctrl+[A-Za-z]* to CONTINUE' "$dir/log" 2>/dev/null | head -n1; }

# Focuses the terminal's window, so that the key presses reach it.
focus() {
    window=$(xdotool search --sync --onlyvisible --pid "$term_pid" 2>/dev/null | head -n1)
    [ -n "$window" ] || window=$(xdotool getactivewindow 2>/dev/null)
    [ -n "$window" ] && xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool mousemove --window "$window" 50 50 2>/dev/null
    sleep 0.5  # the terminal's first frame
}

# Starts the terminal on run.sh, with a home of its own so that no
# configuration of the user's applies, presses Ctrl+Return and z before the
# program (the run case) and waits for the form.
launch() {
    rm -f "$dir/log" "$dir/status" "$dir/status.tmp" "$dir/before" "$dir/before.ready" "$dir/after" \
        "$dir/after.ready"
    HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" XDG_CACHE_HOME="$dir/home/.cache" \
        "${command[@]}" bash "$dir/run.sh" >"$dir/terminal.log" 2>&1 &
    term_pid=$!
    if [ "$what" = run ]; then
        wait_until '[ -e "$dir/before.ready" ]' 60 || return 1
        focus
        xdotool key ctrl+Return
        xdotool key z
        wait_until '[ -e "$dir/before" ]' 30 || return 1
    fi
    wait_until '[ -n "$(help_line)" ]' 60
}

# A terminal that answers the start-up queries after the program's wait
# (a new terminal on a machine too busy to draw it) gets the plain help
# line, rightly; then the terminal is started once more.
for attempt in 1 2 3; do
    if ! launch; then
        fail "the form did not come up"
        cat "$dir/terminal.log" >&2
        exit 1
    fi
    [ "$(help_line)" = "$expected" ] && break
    [ "$attempt" = 3 ] && break
    echo "$terminal answered late (\"$(help_line)\"): starting it again"
    kill "$term_pid" 2>/dev/null
    wait "$term_pid" 2>/dev/null
done
[ "$(help_line)" = "$expected" ] || fail "the help line says \"$(help_line)\", not \"$expected\""
[ "$what" = run ] || focus

case $what in
run)
    xdotool type --delay 40 "REPORT.TXT"
    sleep 0.5
    xdotool key "$continue_key"
    wait_until '[ -s "$dir/status" ]' 30 || fail "the program did not end"
    [ "$(cat "$dir/status" 2>/dev/null)" = 0 ] || fail "exit status $(cat "$dir/status" 2>/dev/null)"
    grep -q "odd one" "$dir/REPORT.odd" 2>/dev/null || fail "REPORT.odd was not written: $(ls "$dir")"
    grep -q "evens" "$dir/REPORT.evn" 2>/dev/null || fail "REPORT.evn was not written"
    # Given back: cooked modes, and Ctrl+Return is a plain CR again.
    for m in icanon echo isig icrnl ixon opost onlcr; do
        [[ " $(cat "$dir/modes") " == *" $m "* ]] || fail "tty mode $m is off after the end: $(cat "$dir/modes")"
    done
    before=$(cat "$dir/before")
    [ "$before" = "$found_keys" ] || fail "before the program the shell got $before, not $found_keys"
    wait_until '[ -e "$dir/after.ready" ]' 10
    sleep 0.5
    xdotool key ctrl+Return
    xdotool key z
    wait_until '[ -e "$dir/after" ]' 30
    after=$(cat "$dir/after" 2>/dev/null)
    [ "$after" = "$before" ] || fail "after the end the shell got $after, not $before as before the program"
    case $terminal in
    kitty) on=$'\e[>1u' off=$'\e[<u' ;;
    xterm) on=$'\e[>4;1m' off=$'\e[>4;0m' ;;  # the value it reported
    zutty) on=$'\e[>4;1m' off=$'\e[>4;1m' ;;  # the value it starts with
    *) on=$'\e[>4;1m' off=$'\e[>4m' ;;
    esac
    [ "$(grep -a -o -F -- "$on" "$dir/log" | wc -l)" -ge 1 ] || fail "the key report mode was not set"
    [ "$(grep -a -o -F -- "$off" "$dir/log" | wc -l)" -ge "$([ "$on" = "$off" ] && echo 2 || echo 1)" ] ||
        fail "the key report mode was not given back"
    ;;
esc)
    from=$(date +%s%N)
    xdotool key Escape
    wait_until '[ -s "$dir/status" ]' 30 || fail "Esc did not end the program"
    ms=$(( ($(date +%s%N) - from) / 1000000 ))
    echo "$terminal: Esc to the end of the program: $ms ms"
    [ "$(cat "$dir/status" 2>/dev/null)" = 0 ] || fail "exit status $(cat "$dir/status" 2>/dev/null)"
    ;;
*)
    echo "unknown case $what" >&2
    exit 2 ;;
esac

[ "$failures" = 0 ] && echo "ok: $terminal $what"
[ "$failures" = 0 ]
