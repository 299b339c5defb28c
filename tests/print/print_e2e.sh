#!/usr/bin/env bash
# Printing end to end, through a print system of the test's own (cups_lib.sh)
# with a cups-pdf queue.  Usage: print_e2e.sh DUOPAGER CASE
#   pages        page files of numbered-line sources printed with the lp
#                commands of the summary (66- and 60-line pages, header and
#                footer lines, page numbers at column 70, A4 and Letter, a
#                110-character line, the even pages last to first once, a
#                line of few characters made wide by its TABs): every
#                printed page holds exactly its file page's lines, in their
#                rows and columns, and no more
#   sweep        page lengths from short to the longest that fits, on A4,
#                Letter, Legal and A5: the odd file of each printed exactly
#   batch-print  duopager --batch --print in a terminal: the odd file
#                printed, the question, Enter, the even file printed
set -euo pipefail
duopager=$(realpath "$1")
case_name=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/cups_lib.sh"

# A source of N numbered lines "L0001 ..." with a 110-character line as
# line WIDE (0: none), a form feed after line FF (0: none) and, as line
# TABBED (0: none), 15 characters that reach column 78 at the tab stops.
numbered_source() {
    local n=$1 wide=$2 ff=$3 tabbed=${4:-0}
    perl -e '
        my ($n, $wide, $ff, $tabbed) = @ARGV;
        for my $i (1 .. $n) {
            my $line = sprintf("L%04d %s", $i, "text " x ($i % 7));
            $line = sprintf("L%04d ", $i) . ("abcdefghij" x 11) if $i == $wide;
            $line = sprintf("L%04d", $i) . ("\t" x 9) . "tabbed" if $i == $tabbed;
            $line = substr($line, 0, 110);
            print $line, ($i == $ff ? "\f" : "\n");
        }' "$n" "$wide" "$ff" "$tabbed"
}

# The value of -o NAME=VALUE in an lp command line.
option_of() { sed -n "s/.* -o $2=\([^ ]*\).*/\1/p" <<<"$1"; }

# Runs one lp command of the summary and checks the printed PDF against the
# page file it names, with pages of LINES lines.
print_and_check() {
    local command=$1 lines=$2 file id pdf
    file=${command##* }
    id=$(eval "$command" | sed -n 's/^request id is \([^ ]*\) .*/\1/p')
    [ -n "$id" ] || cups_fail "no job from: $command"
    pdf=$(cups_job_pdf "$id")
    local order=""
    [[ $command != *outputorder=reverse* ]] || order=reverse
    cups_expected "$file" "$lines" $order >"$file.want"
    cups_printed "$pdf" "$(option_of "$command" page-top)" "$(option_of "$command" lpi)" \
        "$(option_of "$command" page-left)" "$(option_of "$command" cpi)" >"$file.got"
    if ! diff -u "$file.want" "$file.got" >"$file.diff"; then
        head -n 30 "$file.diff" >&2
        cups_fail "$file printed differently from its pages ($command)"
    fi
    echo "ok: $(tail -n 1 "$file.want"), $file: $command"
}

# CASE PAPER LINES SOURCE-ARGS -- DUOPAGER-ARGS: a run, its summary's two
# commands, both files printed and checked.  SOURCE-ARGS: N WIDE FF
# [TABBED], as numbered_source takes them.
print_case() {
    local name=$1 paper=$2 lines=$3 n=$4 wide=$5 ff=$6 tabbed=0
    [ "$7" = -- ] || { tabbed=$7; shift; }
    shift 7
    local dir=$CUPS_DIR/$name
    mkdir -p "$dir"
    numbered_source "$n" "$wide" "$ff" "$tabbed" >"$dir/SRC.TXT"
    (cd "$dir" && "$duopager" --batch --paper="$paper" --printer="$CUPS_QUEUE" "$@" SRC.TXT >summary) ||
        cups_fail "$name: duopager failed"
    grep -q "^To print on both sides (.*, $lines lines a side," "$dir/summary" ||
        cups_fail "$name: $(cat "$dir/summary")"
    local commands
    commands=$(sed -n 's/^  [0-9]\. \(lp .*\)$/\1/p' "$dir/summary")
    [ "$(wc -l <<<"$commands")" -eq 2 ] || cups_fail "$name: two commands wanted: $(cat "$dir/summary")"
    local pages
    while read -r command; do
        (cd "$dir" && print_and_check "$command" "$lines")
        # The summary's page count is the printed one.
        pages=$(grep "^${command##* }  " "$dir/summary" | awk '{ print $2 }')
        grep -qx "pages $pages" "$dir/${command##* }.got" || cups_fail "$name: $pages pages wanted"
    done <<<"$commands"
}

cups_start
case $case_name in
pages)
    # NAME PAPER LINES-A-SIDE SOURCE-LINES WIDE-LINE FF-AFTER -- SETTINGS
    print_case a4-66 a4 66 300 0 0 -- --page-length=62 --header-lines=2 --footer-lines=2 \
        --number-line=1 --odd-number-column=70 --even-number-column=70
    print_case letter-66 letter 66 200 0 150 -- --page-length=64 --footer-lines=2 \
        --number-line=66 --odd-number-column=70 --even-number-column=70 --reverse-even
    print_case a4-60-wide a4 60 250 77 0 -- --page-length=60 --number-line=3 \
        --odd-number-column=70 --even-number-column=70 --form-feed-output=N
    print_case letter-60-wide letter 60 190 5 100 -- --page-length=56 --header-lines=2 \
        --footer-lines=2 --number-line=60 --odd-number-column=70 --even-number-column=70 \
        --odd-indent=4 --even-indent=-2
    # 15 characters, 78 columns at the tab stops: more than A4 has at 10
    # characters per inch (77), so a larger pitch prints it on one line.
    print_case a4-tabbed a4 66 140 0 0 3 -- --page-length=66
    grep -q "^  1\. lp .* -o cpi=12 " "$CUPS_DIR/a4-tabbed/summary" ||
        cups_fail "a4-tabbed: cpi 12 wanted: $(cat "$CUPS_DIR/a4-tabbed/summary")"
    ;;
sweep)
    for paper in a4 letter legal a5; do
        for lines in 20 54 66 72 100 128; do
            name=$paper-$lines dir=$CUPS_DIR/$paper-$lines
            mkdir -p "$dir"
            numbered_source $((lines * 4 + 1)) 0 0 >"$dir/SRC.TXT"
            (cd "$dir" && "$duopager" --batch --paper="$paper" --printer="$CUPS_QUEUE" \
                --page-length="$lines" SRC.TXT >summary) || cups_fail "$name: duopager failed"
            if grep -q "^Warning: pages of $lines lines do not fit" "$dir/summary"; then
                echo "ok: $name does not fit, and the summary says so"
                continue
            fi
            command=$(sed -n 's/^  1\. \(lp .*\)$/\1/p' "$dir/summary")
            (cd "$dir" && print_and_check "$command" "$lines")
        done
    done
    ;;
batch-print)
    . "$here/../e2e/tmux_lib.sh"
    tmux_require
    trap 'tmux_kill; rm -rf "$TMUX_DIR"; cups_stop' EXIT
    # No terminal to ask on: a usage error, and nothing is written.
    dir=$CUPS_DIR/no-tty
    mkdir -p "$dir" && numbered_source 3 0 0 >"$dir/SRC.TXT"
    status=0
    (cd "$dir" && setsid -w "$duopager" --batch --print SRC.TXT </dev/null >out 2>err) || status=$?
    [ "$status" -eq 2 ] || cups_fail "--print without a terminal: status $status, $(cat "$dir/err")"
    grep -q "^duopager: --print needs a terminal" "$dir/err" || cups_fail "$(cat "$dir/err")"
    [ ! -e "$dir/SRC.odd" ] || cups_fail "--print without a terminal wrote a page file"

    # In a terminal: KEY answers the question (Enter or Escape).  140 lines
    # of 66: pages 1 and 3 in the odd file, 2 in the even one.
    run_print() {
        local name=$1 key=$2 dir=$CUPS_DIR/$1
        mkdir -p "$dir" && numbered_source 140 0 0 >"$dir/SRC.TXT"
        tmux_start "cd '$dir' && CUPS_SERVER='$CUPS_SERVER' '$duopager' --batch --print --printer=$CUPS_QUEUE --paper=a4 SRC.TXT >summary; echo status=\$?"
        tmux_wait_for "Then press Enter to print SRC.evn (Esc stops)." 60 || cups_fail "$name: no question"
        tmux_screen | grep -q "take its last sheet off" || cups_fail "$name: $(tmux_screen)"
        tmux_keys "$key"
        tmux_wait_for "status=" 60 || cups_fail "$name: no end"
    }
    check_job() {  # DIR FILE ID: the job printed FILE's pages
        local pdf
        pdf=$(cups_job_pdf "$3")
        cups_expected "$1/$2" 66 >"$1/$2.want"
        cups_printed "$pdf" 22 6 18 10 >"$1/$2.got"
        diff -u "$1/$2.want" "$1/$2.got" >&2 || cups_fail "$2 printed differently from its pages"
    }
    run_print enter Enter
    tmux_screen | grep -q "^status=0$" || cups_fail "Enter: $(tmux_screen)"
    ids=$(sed -n 's/^request id is \([^ ]*\) .*/\1/p' "$CUPS_DIR/enter/summary")
    [ "$(wc -l <<<"$ids")" -eq 2 ] || cups_fail "two jobs wanted: $(cat "$CUPS_DIR/enter/summary")"
    check_job "$CUPS_DIR/enter" SRC.odd "$(head -n 1 <<<"$ids")"
    check_job "$CUPS_DIR/enter" SRC.evn "$(tail -n 1 <<<"$ids")"
    grep -q "^  3\. lp -d $CUPS_QUEUE .* SRC.evn$" "$CUPS_DIR/enter/summary" ||
        cups_fail "summary: $(cat "$CUPS_DIR/enter/summary")"
    echo "ok: --batch --print, Enter: both sides printed"

    run_print esc Escape
    tmux_screen | grep -q "^status=1$" || cups_fail "Esc: $(tmux_screen)"
    tmux_screen | grep -q "duopager: stopped: SRC.evn was not printed" || cups_fail "Esc: $(tmux_screen)"
    [ "$(grep -c '^request id is' "$CUPS_DIR/esc/summary")" -eq 1 ] || cups_fail "Esc: one job wanted"
    [ -s "$CUPS_DIR/esc/SRC.evn" ] || cups_fail "Esc: the even file is gone"
    echo "ok: --batch --print, Esc: the even side not printed"

    # From the form: the question follows the summary once the terminal is
    # given back, and the terminal is left as it was.
    dir=$CUPS_DIR/form
    mkdir -p "$dir" && numbered_source 140 0 0 >"$dir/SRC.TXT"
    tmux_start "cd '$dir' && CUPS_SERVER='$CUPS_SERVER' '$duopager' --print --printer=$CUPS_QUEUE --paper=a4 SRC.TXT; echo status=\$?; $(tmux_modes_line)"
    tmux_wait_for "to CONTINUE" 20 || cups_fail "form: no form"
    tmux_keys C-j
    tmux_wait_for "Then press Enter to print SRC.evn (Esc stops)." 60 || cups_fail "form: no question"
    tmux_screen | grep -q "^  3\. lp -d $CUPS_QUEUE " || cups_fail "form: no commands: $(tmux_screen)"
    tmux_keys Enter
    tmux_wait_for "status=" 60 || cups_fail "form: no end"
    tmux_screen | grep -q "^status=0$" || cups_fail "form: $(tmux_screen)"
    [ "$(tmux_screen | grep -c '^request id is')" -eq 2 ] || cups_fail "form: two jobs wanted"
    # The tty modes as they were after the question's key-by-key mode.
    [ "$(tmux_pane '#{alternate_on}')" = 0 ] || cups_fail "form: still on the full-screen screen"
    modes=$(tmux_screen | grep '^modes:')
    for m in $TMUX_COOKED_MODES; do
        [[ " $modes " == *" $m "* ]] || cups_fail "form: tty mode $m is off after the end: $modes"
    done
    echo "ok: the form with --print"

    # lp that fails, no lp at all and no print system: named, status 1,
    # the page files kept.
    for what in queue path server; do
        dir=$CUPS_DIR/fail-$what
        mkdir -p "$dir" && numbered_source 140 0 0 >"$dir/SRC.TXT"
        setting="" env_path=$PATH server=$CUPS_SERVER
        case $what in
        queue) setting="--printer=no-such-queue" ;;
        path) env_path=/nonexistent ;;
        server) server=$CUPS_DIR/no-such-socket ;;
        esac
        tmux_start "cd '$dir' && PATH=$env_path CUPS_SERVER='$server' '$duopager' --batch --print $setting --paper=a4 SRC.TXT >summary 2>err; echo status=\$?"
        tmux_wait_for "status=" 60 || cups_fail "$what: no end"
        tmux_screen | grep -q "^status=1$" || cups_fail "$what: $(tmux_screen)"
        grep -q "^duopager: SRC.odd could not be printed: " "$dir/err" || cups_fail "$what: $(cat "$dir/err")"
        [ -s "$dir/SRC.odd" ] && [ -s "$dir/SRC.evn" ] || cups_fail "$what: page files lost"
        echo "ok: lp failing ($what): $(cat "$dir/err")"
    done
    ;;
*)
    cups_fail "unknown case $case_name"
    ;;
esac
echo "print_e2e $case_name: ok"
