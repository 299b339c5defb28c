#!/usr/bin/env bash
# The command line and the Source File field end to end, in tmux:
# cli_e2e.sh DUOPAGER CASE
#
#   same-bytes  the form run and a --batch run on the same settings write the
#               same bytes; the summary follows the form on the terminal
#   file-arg    FILE fills the Source File field: Ctrl+J runs at once
#   relative    a relative path of 60 characters typed into the 12-cell field
#   absolute    an absolute path typed
#   utf8        café.txt typed (UTF-8 terminal): one cell per character
#   home        ~/ at the start of the name is the home folder ($HOME)
#   limit       a name of the system's longest length (PATH_MAX - 1 bytes):
#               one character more is refused, nothing is lost, the run works
#   stdin       "-" typed as the source is refused (standard input is the
#               form's keyboard), the form stays as it was, a name then runs
#   remembered  the form opens on the remembered settings, --output puts the
#               page files in a folder, and the summary after the form warns
#               of settings that print no page numbers and of an empty page
#
# The tests press C-j for Ctrl+Enter (see form_e2e.sh).
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/tmux_lib.sh"
tmux_require

duopager=$(realpath "$1")
what=$2
help="Press Esc to QUIT.   Press Ctrl+J to CONTINUE"
dir=$(tmux_dir)
export LC_ALL=C.UTF-8  # a UTF-8 terminal, for tmux and the program alike

# Starts the program with the arguments given, in the test's folder.
start() {
    local args="" a
    for a in "$@"; do args+=" '$a'"; done
    tmux_run_program "'$duopager'$args"
    tmux_wait_for "$help" || tmux_fail "the form did not come up"
}

# The program has ended with status 0.
expect_clean_end() { tmux_expect_status 0 20; }

# The page files of SOURCE (a path from the test's folder, or absolute)
# hold the bytes of the files EXPECTED.odd and EXPECTED.evn.  Looked at from
# the test's folder, as a name of the longest length is only usable there.
expect_same() {
    local stem=${1%.*} k shown=${1%.*}
    [ ${#shown} -gt 40 ] && shown=...${stem: -40}
    for k in odd evn; do
        if ! (cd "$dir" && [ -f "$stem.$k" ]); then
            tmux_fail "$shown.$k was not written"
        elif ! (cd "$dir" && cmp -s "$stem.$k" "$2.$k"); then
            tmux_fail "$shown.$k differs from $2.$k"
        fi
    done
}

# The source SOURCE holding three one-line pages, and in expected.odd and
# expected.evn the page files that a run with page length 1 makes of it.
make_source() {
    mkdir -p "$(dirname "$1")"
    printf 'one\ntwo\nthree\n' >"$1"
    printf 'one\r\nthree\r\n' >"$dir/expected.odd"
    printf 'two\r\n' >"$dir/expected.evn"
}

# Types NAME into the Source File field, sets page length 1 and runs.
type_and_run() {
    tmux_text "$1"
    tmux_keys Tab Tab
    tmux_text "1"; tmux_keys DC DC C-j
    expect_clean_end
}

row() { tmux_screen | sed -n "$1p"; }

case $what in
    same-bytes)
        # Tabs, form feeds, CR LF and a long line, cut, shifted and numbered.
        {
            for k in $(seq 1 40); do printf '\tline %d of the report\r\n' "$k"; done
            printf 'short page\f'
            printf '%0300d\n' 7
            for k in $(seq 1 9); do printf '  %d\n' "$k"; done
        } >"$dir/SRC.TXT"
        start
        tmux_text "SRC.TXT"; tmux_keys Tab
        tmux_text "n"; tmux_keys Tab
        tmux_text "12"; tmux_keys Tab     # page length
        tmux_text "3"; tmux_keys Tab      # odd indent
        tmux_text "8"; tmux_keys Tab      # tab value
        tmux_text "-3"; tmux_keys Tab     # even indent
        tmux_text "4"; tmux_keys Tab      # first page
        tmux_text "20"; tmux_keys Tab     # odd number column
        tmux_text "1"; tmux_keys Tab      # number line
        tmux_text "2"; tmux_keys Tab      # even number column
        tmux_text "1"; tmux_keys Tab      # header lines
        tmux_text "n"; tmux_keys Tab      # form feed output
        tmux_text "-2"                    # footer lines
        tmux_wait_for "Footer Lines         :-2" || tmux_fail "the last value is not shown"
        tmux_keys C-j
        expect_clean_end
        tmux_wait_for "SRC.odd  " || tmux_fail "no summary after the form"
        tmux_screen | grep -qx 'SRC.evn  [0-9]* pages (4, 6, .*)' || tmux_fail "summary: $(tmux_screen)"
        mkdir "$dir/batch" && cp "$dir/SRC.TXT" "$dir/batch/"
        (cd "$dir/batch" && "$duopager" --batch --ignore-form-feeds=n -l 12 --odd-indent=3 -t 8 \
            --even-indent=-3 -p 4 --odd-number-column=20 -n 1 --even-number-column=2 -H 1 \
            -f n --footer-lines=-2 SRC.TXT >summary 2>errors) || tmux_fail "--batch failed: $(cat "$dir/batch/errors")"
        expect_same SRC.TXT "$dir/batch/SRC"
        [ -s "$dir/batch/errors" ] && tmux_fail "--batch wrote on standard error: $(cat "$dir/batch/errors")"
        tmux_screen | grep -q "^$(head -1 "$dir/batch/summary")\$" || tmux_fail "the summaries differ"
        ;;
    file-arg)
        printf 'a\nb\n' >"$dir/SRC.TXT"
        start -l 1 SRC.TXT
        [ "$(tmux_screen | sed -n 5p | cut -c1-33)" = " Source File        :SRC.TXT     " ] ||
            tmux_fail "the field does not show FILE: $(tmux_screen | sed -n 5p)"
        [ "$(tmux_screen | sed -n 7p | cut -c1-24)" = " Source Page Length :1  " ] ||
            tmux_fail "the page length is not shown: $(tmux_screen | sed -n 7p)"
        tmux_keys C-j
        expect_clean_end
        printf 'a\r\n' >"$dir/expected.odd"
        printf 'b\r\n' >"$dir/expected.evn"
        expect_same SRC.TXT "$dir/expected"
        ;;
    relative)
        name=../notes/quarterly-reports-2026/final-review/report-v003.txt
        [ ${#name} = 60 ] || tmux_fail "the name is ${#name} characters long"
        mkdir "$dir/work"
        (cd "$dir/work" && make_source "$name")
        tmux_run_program "cd work && '$duopager'"
        tmux_wait_for "$help" || tmux_fail "the form did not come up"
        tmux_text "$name"
        # The field shows the end of the name, the cursor just past it.
        tmux_wait_for "Source File        :rt-v003.txt " || tmux_fail "the field does not scroll: $(row 5)"
        [ "$(tmux_pane '#{cursor_x}')" = 32 ] || tmux_fail "cursor at $(tmux_pane '#{cursor_x}'), not 32"
        tmux_keys Home  # leaves the field and comes back: the start is shown
        tmux_wait_for "Source File        :../notes/qu" || tmux_fail "the start is not shown: $(row 5)"
        tmux_keys Tab Tab
        tmux_text "1"; tmux_keys DC DC C-j
        expect_clean_end
        expect_same "notes/quarterly-reports-2026/final-review/report-v003.txt" "$dir/expected"
        tmux_screen | grep -qx "$(dirname "$name")/report-v003.odd  2 pages (1, 3)" ||
            tmux_fail "no summary: $(tmux_screen)"
        ;;
    absolute)
        name=$dir/home/someone/Documents/quarterly-report-2026.txt
        make_source "$name"
        start
        type_and_run "$name"
        expect_same "$name" "$dir/expected"
        ;;
    utf8)
        make_source "$dir/café.txt"
        start
        tmux_text "café.txt"
        tmux_wait_for "Source File        :café.txt    " || tmux_fail "not one cell each: $(row 5)"
        [ "$(tmux_pane '#{cursor_x}')" = 29 ] || tmux_fail "cursor at $(tmux_pane '#{cursor_x}'), not 29"
        tmux_keys Tab Tab
        tmux_text "1"; tmux_keys DC DC C-j
        expect_clean_end
        expect_same "café.txt" "$dir/expected"
        ;;
    home)
        make_source "$dir/home/x.txt"
        tmux_run_program "HOME='$dir/home' '$duopager'"
        tmux_wait_for "$help" || tmux_fail "the form did not come up"
        type_and_run "~/x.txt"
        expect_same "home/x.txt" "$dir/expected"
        ;;
    limit)
        # 16 folders of 250 characters, one of 73 and X.TXT: 4095 bytes.
        d250=$(printf 'd%.0s' $(seq 250))
        name=$(printf "$d250/%.0s" $(seq 16))$(printf 'e%.0s' $(seq 73))/X.TXT
        [ ${#name} = $(( $(getconf PATH_MAX /) - 1 )) ] || tmux_fail "the name is ${#name} bytes long"
        (cd "$dir" && make_source "$name")
        start
        tmux_text "$name"
        tmux_wait_for "Source File        :eeeee/X.TXT " 30 || tmux_fail "the end is not shown: $(row 5)"
        tmux_text "Z"  # one too many: refused with a beep
        tmux_keys Tab Tab
        tmux_text "1"; tmux_keys DC DC C-j
        expect_clean_end
        expect_same "$name" "$dir/expected"
        ;;
    stdin)
        make_source "$dir/SRC.TXT"
        start
        tmux_text "-"; tmux_keys C-j
        tmux_wait_for "Can't open -: standard input is the keyboard here (read it with --batch)" ||
            tmux_fail "'-' was not refused: $(row 25)"
        [ "$(row 5 | cut -c1-33)" = " Source File        :-           " ] || tmux_fail "the field lost '-': $(row 5)"
        tmux_keys BSpace BSpace
        type_and_run "SRC.TXT"
        expect_same SRC.TXT "$dir/expected"
        ;;
    remembered)
        mkdir -p "$dir/config/duopager" "$dir/out"
        printf '# the office\n--page-length=1\n--odd-number-column=5\n' >"$dir/config/duopager/defaults"
        printf 'one\ntwo\n\fthree\n' >"$dir/SRC.TXT"
        tmux_run_program "XDG_CONFIG_HOME='$dir/config' '$duopager' --output=out/ SRC.TXT"
        tmux_wait_for "$help" || tmux_fail "the form did not come up"
        [ "$(row 7 | cut -c1-24)" = " Source Page Length :1  " ] || tmux_fail "not the remembered page length: $(row 7)"
        row 12 | grep -q "Column for Odd Page Numbers    :5 *$" || tmux_fail "not the remembered column: $(row 12)"
        tmux_keys C-j
        expect_clean_end
        printf 'one\r\n\f' >"$dir/expected.odd"  # page 3 is empty: a form feed after a full page
        printf 'two\r\nthree\r\n' >"$dir/expected.evn"
        expect_same out/SRC.TXT "$dir/expected"
        [ -e "$dir/SRC.odd" ] && tmux_fail "the page files were written beside the source"
        tmux_wait_for "out/SRC.odd  " || tmux_fail "no summary after the form"
        tmux_screen | grep -qx "Warning: no page numbers: a number column is set, but the number line is 0" ||
            tmux_fail "no warning of the numbers: $(tmux_screen)"
        tmux_screen | grep -qx "Warning: page 3 is empty" || tmux_fail "no warning of the empty page: $(tmux_screen)"
        ;;
    *)
        echo "unknown case: $what" >&2
        exit 2 ;;
esac

[ "$TMUX_FAILURES" -eq 0 ] || exit 1
echo "ok: $what"
