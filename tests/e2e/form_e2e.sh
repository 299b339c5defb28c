#!/usr/bin/env bash
# The whole program end to end, in tmux, as a user runs it: form_e2e.sh DUOPAGER CASE
#
#   run     type every setting into the form, Ctrl+Enter, compare both page
#           files byte for byte
#   retry   a source that cannot be opened: "Can't open " and the name, the
#           form back with the settings kept; the corrected name runs
#   esc     Esc leaves with status 0 and writes no file
#
# tmux 3.3a sends nothing for C-Enter unless extended-keys is on, so the
# tests press C-j, which the program always takes as Ctrl+Enter.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/tmux_lib.sh"
tmux_require

duopager=$(realpath "$1")
what=$2
help="Press Esc to QUIT.   Press Ctrl+J to CONTINUE"

# Starts the program in the test's folder, with SOURCE_BYTES as SRC.TXT.
start() {
    tmux_run_program "'$duopager'"
    printf "$1" >"$(tmux_dir)/SRC.TXT"
    tmux_wait_for "$help" || tmux_fail "the form did not come up"
}

# The program has ended with status 0.
expect_clean_end() { tmux_expect_status 0 20; }

# The page file NAME holds exactly the bytes EXPECTED (a printf format).
expect_file() {
    local file="$(tmux_dir)/$1"
    printf "$2" >"$(tmux_dir)/expected"
    if [ ! -f "$file" ]; then
        tmux_fail "$1 was not written"
    elif ! cmp -s "$file" "$(tmux_dir)/expected"; then
        tmux_fail "$1 differs: $(od -c "$file" | head -20)"
    fi
}

row() { tmux_screen | sed -n "$1p"; }

case $what in
    run)
        start 'L1\nL2\nL3\nL4\nL5\nL6\nL7\n'
        # Field by field in reading order; "66 " becomes "3  " with a Delete.
        tmux_text "SRC.TXT"; tmux_keys Tab Tab
        tmux_text "3"; tmux_keys DC Tab          # page length 3
        tmux_text "2"; tmux_keys Tab Tab         # odd pages shifted right by 2
        tmux_text "-1"; tmux_keys Tab Tab  # even pages cut by 1 column
        tmux_text "5"; tmux_keys Tab             # odd page number after 5 characters
        tmux_text "1"; tmux_keys Tab             # on the first line
        tmux_text "2"; tmux_keys Tab             # even page number after 2 characters
        tmux_text "1"; tmux_keys Tab             # one header line
        tmux_text "n"; tmux_keys Tab             # blank lines instead of a form feed
        tmux_text "1"                            # one footer line
        tmux_wait_for "Footer Lines         :1" || tmux_fail "the last value is not shown"
        tmux_wait_for "Use FORM FEED in Output (Y/N)? :N" || tmux_fail "n is not shown as N"
        [ "$(row 9 | cut -c22-23)" = "4 " ] || tmux_fail "tab value changed: $(row 9)"
        [ "$(row 9 | cut -c74-76)" = "-1" ] || tmux_fail "even indentation not shown: $(row 9)"
        tmux_keys C-j
        expect_clean_end
        expect_file SRC.odd '     1\r\n  L1\r\n  L2\r\n  L3\r\n\r\n     3\r\n  L7\r\n\r\n\r\n\r\n'
        expect_file SRC.evn '  2\r\n4\r\n5\r\n6\r\n\r\n'
        ;;
    retry)
        start 'a\nb\nc\nd\n'
        tmux_text "NOFILE.TXT"; tmux_keys Tab Tab
        tmux_text "3"; tmux_keys DC C-j
        tmux_wait_for "Can't open NOFILE.TXT" || tmux_fail "no failure message"
        # The form waits in the page length field, the message still shown.
        [ "$(row 25)" = " Can't open NOFILE.TXT: No such file or directory" ] || tmux_fail "status line: $(row 25)"
        [ "$(row 7 | cut -c1-24)" = " Source Page Length :3  " ] || tmux_fail "page length lost: $(row 7)"
        [ "$(row 5 | cut -c1-33)" = " Source File        :NOFILE.TXT  " ] || tmux_fail "name lost: $(row 5)"
        tmux_keys BTab
        tmux_wait_for "$help" || tmux_fail "the help text did not come back after the first edit"
        tmux_keys BTab
        tmux_text "SRC.TXT"; tmux_keys DC DC DC C-j
        expect_clean_end
        expect_file SRC.odd 'a\r\nb\r\nc\r\n'
        expect_file SRC.evn 'd\r\n\f'
        ;;
    esc)
        start 'a\n'
        tmux_text "SRC.TXT"; tmux_keys Tab
        tmux_text "x"; tmux_keys Escape          # even with an invalid Y/N value
        expect_clean_end
        for f in SRC.odd SRC.evn; do
            [ -e "$(tmux_dir)/$f" ] && tmux_fail "$f was written"
        done
        ;;
    *)
        echo "unknown case: $what" >&2
        exit 2 ;;
esac

[ "$TMUX_FAILURES" -eq 0 ] || exit 1
echo "ok: $what"
