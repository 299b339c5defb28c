#!/usr/bin/env bash
# Printing end to end, through a print system of the test's own (cups_lib.sh)
# with a cups-pdf queue (as root) and two IPP printers of its own.  Usage:
# print_e2e.sh DUOPAGER CASE
#   pages        page files of numbered-line sources printed with the lp
#                commands of the summary on cups-pdf (66- and 60-line pages,
#                header and footer lines, page numbers at column 70, A4 and
#                Letter, a 110-character line, the even pages last to first
#                once, a line of few characters made wide by its TABs):
#                every printed page holds exactly its file page's lines, in
#                their rows and columns, and no more
#   sweep        page lengths from short to too long, on A4, Letter, Legal
#                and A5 on cups-pdf: the odd file of each printed exactly,
#                or, too long, with as many lines a side as the warning says
#   printers-eve, printers-ppd
#                every paper (a4, letter, legal, a5, b5, halfletter,
#                executive, tabloid) at 20, 66 and 100 lines a page on the
#                IPP Everywhere queue, or on the PPD queue: printed exactly,
#                every word inside the printer's printable area, on a sheet
#                of the paper's own size; a paper the printer lacks refused
#                before anything is sent; a page too long for the sheet
#                printed with as many lines a side as the warning says.  One
#                line "table: QUEUE PAPER LINES RESULT" each
#   pdf          --pdf on the IPP Everywhere queue and the PPD queue, A4 and
#                Letter, 20 and 66 lines a page, on sources of ASCII,
#                Latin, Greek and CJK lines: each PDF has a page for each
#                page of its page file, on the printer's sheet, and reads
#                back with its page's lines; printed with the summary's
#                commands, the printer's pages hold the same lines, inside
#                its printable area
#   batch-print  duopager --batch --print in a terminal on the IPP
#                Everywhere queue: the odd file printed, the question,
#                Enter, the even file printed (and Esc, and the form); what
#                keeps --print from printing: no queue, no print system, a
#                paper the printer lacks, a job the printer cancels, a
#                stopped printer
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

# The printer's unprintable border on each queue, in points: "TOP BOTTOM
# LEFT RIGHT" (ipp-everywhere.conf: 5 mm, 12.7 mm at the bottom;
# margins36.ppd: 36 points at top and bottom, 18 at the sides).
border_of() {
    case $1 in
    "$CUPS_EVE") echo "14.17 36 14.17 14.17" ;;
    "$CUPS_PPD") echo "36 36 18 18" ;;
    *) echo "0 0 0 0" ;;
    esac
}

# The printed PDF of job ID on QUEUE; on an IPP printer, the Nth document
# from the last that it kept (default: the last).
printed_pdf() {
    if [ "$1" = "$CUPS_QUEUE" ]; then
        cups_job_pdf "$2"
    else
        cups_job_end "$1" "$2"
        cups_printer_pdf "$1" "${3:-1}"
    fi
}

# Checks the printed PDF of job ID (the Nth document from the last on an
# IPP printer) against the page file that the lp COMMAND printed, with
# pages of LINES lines: every line where it belongs, every word inside the
# printer's printable area.
check_printed() {
    local command=$1 lines=$2 id=$3 file=${1##* } queue pdf order=""
    queue=$(sed -n 's/^lp -d \([^ ]*\) .*/\1/p' <<<"$command")
    pdf=$(printed_pdf "$queue" "$id" "${4:-1}")
    [[ $command != *outputorder=reverse* ]] || order=reverse
    cups_expected "$file" "$lines" $order >"$file.want"
    cups_printed "$pdf" "$(option_of "$command" page-top)" "$(option_of "$command" lpi)" \
        "$(option_of "$command" page-left)" "$(option_of "$command" cpi)" >"$file.got"
    if ! diff -u "$file.want" "$file.got" >"$file.diff"; then
        head -n 30 "$file.diff" >&2
        cups_fail "$file printed differently from its pages ($command)"
    fi
    # shellcheck disable=SC2046
    cups_inside "$pdf" $(border_of "$queue") >&2 || cups_fail "$file printed outside the printable area ($command)"
    PRINTED_PDF=$pdf
}

# Runs one lp command of the summary and checks what it printed.
print_and_check() {
    local command=$1 lines=$2 id
    id=$(eval "$command" | sed -n 's/^request id is \([^ ]*\) .*/\1/p')
    [ -n "$id" ] || cups_fail "no job from: $command"
    check_printed "$command" "$lines" "$id"
    echo "ok: $(tail -n 1 "${command##* }.want"), ${command##* }: $command"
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

# The lines of a page file, "PAGE<TAB>TEXT" for each line with text (a
# TAB as blanks to its stop, then blanks run together), pages of LINES
# lines or ended by a form feed.
page_file_words() {
    cups_expected "$1" "$2" | perl -ne 'next if /^pages /; my ($p, $r, $t) = split /\t/, $_, 3;
        $t =~ s/\s+/ /g; $t =~ s/^ | $//g; print "$p\t$t\n" if $t ne ""'
}

# The same of a PDF: its words by where they stand, a line being the words
# whose tops lie within two points of each other, left to right.
pdf_words() {
    pdftotext -bbox "$1" - | perl -CSD -e '
        my ($page, @words) = (0);
        while (<STDIN>) {
            $page++ if /<page /;
            next unless /<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>(.*)<\/word>/;
            my $w = $3; $w =~ s/&lt;/</g; $w =~ s/&gt;/>/g; $w =~ s/&quot;/"/g; $w =~ s/&amp;/&/g;
            push @words, [$page, $2, $1, $w];
        }
        @words = sort { $a->[0] <=> $b->[0] || $a->[1] <=> $b->[1] } @words;
        my @lines;
        for my $w (@words) {
            if (@lines && $lines[-1][0] == $w->[0] && $w->[1] - $lines[-1][1] < 2) {
                push @{$lines[-1][2]}, $w;
            } else {
                push @lines, [$w->[0], $w->[1], [$w]];
            }
        }
        for my $l (@lines) {
            print $l->[0], "\t", join(" ", map { $_->[3] } sort { $a->[2] <=> $b->[2] } @{$l->[2]}), "\n";
        }'
}

cups_start
case $case_name in
pages)
    cups_require_pdf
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
    cups_require_pdf
    for paper in a4 letter legal a5; do
        for lines in 20 54 66 72 100 128; do
            name=$paper-$lines dir=$CUPS_DIR/$paper-$lines
            mkdir -p "$dir"
            numbered_source $((lines * 4 + 1)) 0 0 >"$dir/SRC.TXT"
            (cd "$dir" && "$duopager" --batch --paper="$paper" --printer="$CUPS_QUEUE" \
                --page-length="$lines" SRC.TXT >summary) || cups_fail "$name: duopager failed"
            # A page that does not fit: the text filter breaks the file
            # every FIGURE lines, as the warning says.
            figure=$(sed -n "s/^Warning: pages of $lines lines do not fit on .* (at most \([0-9]*\) lines at .*/\1/p" "$dir/summary")
            command=$(sed -n 's/^  1\. \(lp .*\)$/\1/p' "$dir/summary")
            (cd "$dir" && print_and_check "$command" "${figure:-$lines}")
            [ -z "$figure" ] || echo "ok: $name does not fit: $figure lines a side, as the summary says"
        done
    done
    ;;
printers-eve | printers-ppd)
    cups_start_printers
    queue=$CUPS_EVE lacks="a5 tabloid"
    [ "$case_name" = printers-eve ] || { queue=$CUPS_PPD lacks=""; }
    # The sheet each paper must print on, in whole points.
    declare -A size=([a4]="595 842" [letter]="612 792" [legal]="612 1008" [a5]="420 595"
        [b5]="499 709" [halfletter]="396 612" [executive]="522 756" [tabloid]="792 1224")
    for paper in a4 letter legal a5 b5 halfletter executive tabloid; do
        for lines in 20 66 100; do
            name=$paper-$lines dir=$CUPS_DIR/$paper-$lines
            mkdir -p "$dir"
            numbered_source $((lines * 2 + 1)) 0 0 >"$dir/SRC.TXT"
            jobs_before=$(lpstat -W all -o "$queue" | wc -l)
            status=0
            (cd "$dir" && "$duopager" --batch --paper="$paper" --printer="$queue" \
                --page-length="$lines" SRC.TXT >summary 2>err) || status=$?
            [ "$status" -eq 0 ] || cups_fail "$name: duopager failed: $(cat "$dir/err")"
            if [[ " $lacks " == *" $paper "* ]]; then
                offered=$(sed -n "s/^No print commands: the printer $queue has no [A-Za-z0-9]* paper; it has: \(.*\); name another with --paper=NAME or --printer=QUEUE\.$/\1/p" "$dir/summary")
                [ "$(tr -d ' ' <<<"$offered" | tr ',' '\n' | sort | tr '\n' ' ')" = "A4 B5 Executive Halfletter Legal Letter " ] ||
                    cups_fail "$name: no refusal, or not the printer's papers: $(cat "$dir/summary")"
                [ "$(lpstat -W all -o "$queue" | wc -l)" -eq "$jobs_before" ] || cups_fail "$name: a job was sent"
                echo "table: $queue $paper $lines refused before sending (the printer has no $paper)"
                continue
            fi
            command=$(sed -n 's/^  1\. \(lp .*\)$/\1/p' "$dir/summary")
            [ -n "$command" ] || cups_fail "$name: no command: $(cat "$dir/summary")"
            grep -q -- "-o media=[a-z]" <<<"$command" || cups_fail "$name: not the printer's own media name: $command"
            if [ "$queue" = "$CUPS_PPD" ] && [ "$paper" = tabloid ]; then
                # The queue's driver has Tabloid, its printer has not: the
                # printer cancels the job (batch-print reports it).
                echo "table: $queue $paper $lines commands given; the printer cancels the job (batch-print)"
                continue
            fi
            figure=$(sed -n "s/^Warning: pages of $lines lines do not fit on .* (at most \([0-9]*\) lines at .*/\1/p" "$dir/summary")
            id=$(cd "$dir" && eval "$command" | sed -n 's/^request id is \([^ ]*\) .*/\1/p')
            [ -n "$id" ] || cups_fail "$name: no job from: $command"
            # A page that does not fit: the text filter breaks the file every
            # FIGURE lines, as the warning says.
            (cd "$dir" && check_printed "$command" "${figure:-$lines}" "$id")
            pdf=$(ls -t "$CUPS_DIR"/readable-* | head -n 1)
            read -r w h <<<"$(cups_page_size "$pdf")"
            read -r want_w want_h <<<"${size[$paper]}"
            [ "$w" = "$want_w" ] && [ "$h" = "$want_h" ] ||
                cups_fail "$name: printed on ${w}x$h points, not on $paper (${want_w}x$want_h)"
            result="printed exactly, inside the printable area ($(option_of "$command" page-top)/$(option_of "$command" page-bottom) pt, $(option_of "$command" lpi) lpi)"
            [ -z "$figure" ] || result="does not fit: the warning's $figure lines a side printed exactly"
            echo "table: $queue $paper $lines $result; $(tail -n 1 "$dir/SRC.odd.want")"
        done
    done
    ;;
pdf)
    cups_start_printers
    declare -A size=([a4]="595 842" [letter]="612 792")
    for queue in "$CUPS_EVE" "$CUPS_PPD"; do
        for paper in a4 letter; do
            for lines in 20 66; do
                name=pdf-$queue-$paper-$lines dir=$CUPS_DIR/pdf-$queue-$paper-$lines
                mkdir -p "$dir"
                {
                    numbered_source $((lines + 5)) 0 0
                    printf 'Latin: caf\xc3\xa9 na\xc3\xafve \xc3\xa0 l\xe2\x80\x99\xc5\x93il\n'
                    printf 'Greek: \xce\xb1\xce\xbb\xcf\x86\xce\xb1 \xce\xb2\xce\xae\xcf\x84\xce\xb1\n'
                    printf 'CJK: \xe6\xbc\xa2\xe5\xad\x97 \xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88\n'
                    printf '\tTabbed\tline\n'
                    numbered_source $((lines + 3)) 0 0
                } >"$dir/SRC.TXT"
                (cd "$dir" && "$duopager" --batch --pdf --paper="$paper" --printer="$queue" \
                    --page-length="$lines" SRC.TXT >summary 2>err) ||
                    cups_fail "$name: duopager failed: $(cat "$dir/err")"
                read -r want_w want_h <<<"${size[$paper]}"
                for side in odd evn; do
                    pdf=$dir/SRC.$side.pdf
                    [ -f "$pdf" ] || cups_fail "$name: no $pdf: $(cat "$dir/summary")"
                    pages=$(grep "^SRC.$side  " "$dir/summary" | awk '{ print $2 }')
                    [ "$(pdfinfo "$pdf" | awk '/^Pages:/ { print $2 }')" = "$pages" ] ||
                        cups_fail "$name: $pdf has not the $pages pages of SRC.$side"
                    read -r w h <<<"$(cups_page_size "$pdf")"
                    [ "$w" = "$want_w" ] && [ "$h" = "$want_h" ] ||
                        cups_fail "$name: $pdf is ${w}x$h points, not $paper"
                    page_file_words "$dir/SRC.$side" "$lines" >"$dir/$side.want"
                    pdf_words "$pdf" >"$dir/$side.got"
                    diff -u "$dir/$side.want" "$dir/$side.got" >&2 ||
                        cups_fail "$name: $pdf reads back otherwise than SRC.$side"
                done
                commands=$(sed -n 's/^  [0-9]\. \(lp .*\)$/\1/p' "$dir/summary")
                [ "$(wc -l <<<"$commands")" -eq 2 ] || cups_fail "$name: two commands wanted: $(cat "$dir/summary")"
                while read -r command; do
                    [[ $command == *"-o document-format=application/pdf"*"-o print-scaling=none"* ]] ||
                        cups_fail "$name: not a PDF's command: $command"
                    file=${command##* }
                    id=$(cd "$dir" && eval "$command" | sed -n 's/^request id is \([^ ]*\) .*/\1/p')
                    [ -n "$id" ] || cups_fail "$name: no job from: $command"
                    printed=$(printed_pdf "$queue" "$id")
                    pdf_words "$printed" >"$dir/$file.printed"
                    want=${file%.pdf}
                    diff -u "$dir/${want##*.}.want" "$dir/$file.printed" >&2 ||
                        cups_fail "$name: $file printed otherwise than its pages"
                    # shellcheck disable=SC2046
                    cups_inside "$printed" $(border_of "$queue") >&2 ||
                        cups_fail "$name: $file printed outside the printable area"
                done <<<"$commands"
                echo "table: $queue $paper $lines --pdf: printed exactly, inside the printable area"
            done
        done
    done
    ;;
batch-print)
    . "$here/../e2e/tmux_lib.sh"
    tmux_require
    cups_start_printers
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
        tmux_start "cd '$dir' && CUPS_SERVER='$CUPS_SERVER' '$duopager' --batch --print --printer=$CUPS_EVE --paper=a4 SRC.TXT >summary; echo status=\$?"
        tmux_wait_for "Then press Enter to print SRC.evn (Esc stops)." 60 || cups_fail "$name: no question"
        # Asked only once the odd side is printed.
        lpstat -W completed -o "$CUPS_EVE" | grep -q "^$(sed -n 's/^request id is \([^ ]*\) .*/\1/p' "$dir/summary") " ||
            cups_fail "$name: asked before the odd side was printed"
        # The question wraps at the terminal's edge.
        tmux_screen | tr -d '\n' | grep -q "the sheet on top of the pile, printed last: put it aside, it has no back" ||
            cups_fail "$name: $(tmux_screen)"
        tmux_keys "$key"
        tmux_wait_for "status=" 60 || cups_fail "$name: no end"
    }
    check_job() {  # DIR FILE ID N: the job, the Nth document from the last, printed FILE's pages
        local command
        command=$(sed -n "s/^  [0-9]\. \(lp .* $2\)$/\1/p" "$1/summary")
        (cd "$1" && check_printed "$command" 66 "$3" "$4")
    }
    run_print enter Enter
    tmux_screen | grep -q "^status=0$" || cups_fail "Enter: $(tmux_screen)"
    ids=$(sed -n 's/^request id is \([^ ]*\) .*/\1/p' "$CUPS_DIR/enter/summary")
    [ "$(wc -l <<<"$ids")" -eq 2 ] || cups_fail "two jobs wanted: $(cat "$CUPS_DIR/enter/summary")"
    check_job "$CUPS_DIR/enter" SRC.odd "$(head -n 1 <<<"$ids")" 2
    check_job "$CUPS_DIR/enter" SRC.evn "$(tail -n 1 <<<"$ids")" 1
    grep -q "^  3\. lp -d $CUPS_EVE .* SRC.evn$" "$CUPS_DIR/enter/summary" ||
        cups_fail "summary: $(cat "$CUPS_DIR/enter/summary")"
    echo "ok: --batch --print, Enter: both sides printed"

    run_print esc Escape
    tmux_screen | grep -q "^status=1$" || cups_fail "Esc: $(tmux_screen)"
    tmux_screen | grep -q "duopager: stopped: SRC.evn was not printed" || cups_fail "Esc: $(tmux_screen)"
    [ "$(grep -c '^request id is' "$CUPS_DIR/esc/summary")" -eq 1 ] || cups_fail "Esc: one job wanted"
    [ -s "$CUPS_DIR/esc/SRC.evn" ] || cups_fail "Esc: the even file is gone"
    echo "ok: --batch --print, Esc: the even side not printed"

    # --sheets=2 after a paper jam: the second sheet alone, both sides: the
    # odd file's page 2 (page 3) and the even file's page 2 (page 4).
    dir=$CUPS_DIR/sheets
    mkdir -p "$dir" && numbered_source 300 0 0 >"$dir/SRC.TXT"
    tmux_start "cd '$dir' && CUPS_SERVER='$CUPS_SERVER' '$duopager' --batch --print --sheets=2 --printer=$CUPS_EVE --paper=a4 SRC.TXT >summary; echo status=\$?"
    tmux_wait_for "Then press Enter to print SRC.evn (Esc stops)." 60 || cups_fail "--sheets: no question"
    tmux_keys Enter
    tmux_wait_for "status=" 60 || cups_fail "--sheets: no end"
    tmux_screen | grep -q "^status=0$" || cups_fail "--sheets: $(tmux_screen)"
    grep -q "^Only sheets 2 (--sheets), both sides\.$" "$dir/summary" || cups_fail "--sheets: $(cat "$dir/summary")"
    ids=$(sed -n 's/^request id is \([^ ]*\) .*/\1/p' "$dir/summary")
    [ "$(wc -l <<<"$ids")" -eq 2 ] || cups_fail "--sheets: two jobs wanted: $(cat "$dir/summary")"
    n=2
    for side in odd evn; do
        command=$(sed -n "s/^  [0-9]\. \(lp .* SRC.$side\)$/\1/p" "$dir/summary")
        [[ $command == *"-o page-ranges=2 "* ]] || cups_fail "--sheets: $command"
        id=$(sed -n "$((3 - n))p" <<<"$ids")
        cups_job_end "$CUPS_EVE" "$id"
        pdf=$(cups_printer_pdf "$CUPS_EVE" "$n")
        cups_expected "$dir/SRC.$side" 66 | awk -F'\t' '$1 == 2 { print "1\t" $2 "\t" $3 }' >"$dir/$side.want"
        echo "pages 1" >>"$dir/$side.want"
        cups_printed "$pdf" "$(option_of "$command" page-top)" "$(option_of "$command" lpi)" \
            "$(option_of "$command" page-left)" "$(option_of "$command" cpi)" >"$dir/$side.got"
        diff -u "$dir/$side.want" "$dir/$side.got" >&2 || cups_fail "--sheets: SRC.$side printed otherwise than its page 2"
        n=$((n - 1))
    done
    echo "ok: --batch --print --sheets=2: the second sheet alone, both sides"

    # A quit signal at the question: the same message, and the program ends
    # as the signal (status 143 for SIGTERM), the terminal's modes put back.
    dir=$CUPS_DIR/term
    mkdir -p "$dir" && numbered_source 140 0 0 >"$dir/SRC.TXT"
    tmux_start "cd '$dir' && CUPS_SERVER='$CUPS_SERVER' '$duopager' --batch --print --printer=$CUPS_EVE --paper=a4 SRC.TXT >summary; echo status=\$?; $(tmux_modes_line)"
    tmux_wait_for "Then press Enter to print SRC.evn (Esc stops)." 60 || cups_fail "TERM: no question"
    pid=$(pgrep -n -f -- "--batch --print --printer=$CUPS_EVE --paper=a4 SRC.TXT") || cups_fail "TERM: no process"
    kill -TERM "$pid"
    tmux_wait_for "status=" 60 || cups_fail "TERM: no end"
    tmux_screen | grep -q "duopager: stopped: SRC.evn was not printed" || cups_fail "TERM: $(tmux_screen)"
    tmux_screen | grep -q "^status=143$" || cups_fail "TERM: not ended as the signal: $(tmux_screen)"
    tmux_check_modes
    [ "$TMUX_FAILURES" -eq 0 ] || cups_fail "TERM: the tty modes are not given back"
    echo "ok: --batch --print, SIGTERM at the question: ends as the signal"

    # From the form: the question follows the summary once the terminal is
    # given back, and the terminal is left as it was.
    dir=$CUPS_DIR/form
    mkdir -p "$dir" && numbered_source 140 0 0 >"$dir/SRC.TXT"
    tmux_start "cd '$dir' && CUPS_SERVER='$CUPS_SERVER' '$duopager' --print --printer=$CUPS_EVE --paper=a4 SRC.TXT; echo status=\$?; $(tmux_modes_line)"
    tmux_wait_for "to CONTINUE" 20 || cups_fail "form: no form"
    tmux_keys C-j
    tmux_wait_for "Then press Enter to print SRC.evn (Esc stops)." 60 || cups_fail "form: no question"
    tmux_screen | grep -q "^  3\. lp -d $CUPS_EVE " || cups_fail "form: no commands: $(tmux_screen)"
    tmux_keys Enter
    tmux_wait_for "status=" 60 || cups_fail "form: no end"
    tmux_screen | grep -q "^status=0$" || cups_fail "form: $(tmux_screen)"
    [ "$(tmux_screen | grep -c '^request id is')" -eq 2 ] || cups_fail "form: two jobs wanted"
    # The tty modes as they were after the question's key-by-key mode.
    [ "$(tmux_pane '#{alternate_on}')" = 0 ] || cups_fail "form: still on the full-screen screen"
    tmux_check_modes
    [ "$TMUX_FAILURES" -eq 0 ] || cups_fail "form: the tty modes are not given back"
    echo "ok: the form with --print"

    # What keeps --print from printing: each named, status 1, no question,
    # the page files kept.  WHAT SETTINGS SERVER MESSAGE
    fail_case() {
        local what=$1 setting=$2 server=$3 message=$4 dir=$CUPS_DIR/fail-$1
        mkdir -p "$dir" && numbered_source 140 0 0 >"$dir/SRC.TXT"
        tmux_start "cd '$dir' && CUPS_SERVER='$server' '$duopager' --batch --print $setting SRC.TXT >summary 2>err; echo status=\$?"
        tmux_wait_for "status=" 60 || cups_fail "$what: no end"
        tmux_screen | grep -q "^status=1$" || cups_fail "$what: $(tmux_screen)"
        grep -q -- "$message" "$dir/err" || cups_fail "$what: $(cat "$dir/err")"
        ! grep -q "Then press Enter" "$dir/err" || cups_fail "$what: asked to turn the pile"
        [ -s "$dir/SRC.odd" ] && [ -s "$dir/SRC.evn" ] || cups_fail "$what: page files lost"
        echo "ok: --print refused ($what): $(grep -v '^request id' "$dir/err" | tail -n 1)"
    }
    fail_case queue "--printer=no-such-queue --paper=a4" "$CUPS_SERVER" \
        "^duopager: there is no printer no-such-queue (lpstat -p lists the printers); nothing printed, the page files are kept$"
    grep -q "^Note: the printer could not be asked: there is no printer no-such-queue" "$CUPS_DIR/fail-queue/summary" ||
        cups_fail "no queue: the summary says nothing: $(cat "$CUPS_DIR/fail-queue/summary")"
    fail_case server "--paper=a4" "$CUPS_DIR/no-such-socket" \
        "^duopager: no print system answers at $CUPS_DIR/no-such-socket; nothing printed, the page files are kept$"
    grep -q "^  1\. lp -o document-format=text/plain -o media=A4 .* SRC.odd$" "$CUPS_DIR/fail-server/summary" ||
        cups_fail "no print system: no commands for the paper: $(cat "$CUPS_DIR/fail-server/summary")"
    jobs_before=$(lpstat -W all -o "$CUPS_EVE" | wc -l)
    fail_case lacks "--printer=$CUPS_EVE --paper=a5" "$CUPS_SERVER" \
        "^duopager: the printer $CUPS_EVE has no A5 paper; it has: [A-Za-z0-9, ]*Halfletter[A-Za-z0-9, ]*$"
    [ "$(lpstat -W all -o "$CUPS_EVE" | wc -l)" -eq "$jobs_before" ] || cups_fail "lacks: a job was sent"
    fail_case cancel "--printer=$CUPS_PPD --paper=tabloid" "$CUPS_SERVER" \
        "^duopager: SRC.odd could not be printed: job $CUPS_PPD-[0-9]* was cancelled: Printer cannot print with supplied options (processing-to-stop-point); the page files are kept$"
    cupsdisable -r "Out of toner" "$CUPS_EVE"
    fail_case stopped "--printer=$CUPS_EVE --paper=a4" "$CUPS_SERVER" \
        "^duopager: SRC.odd could not be printed: the printer $CUPS_EVE is stopped: Out of toner (paused); job $CUPS_EVE-[0-9]* waits in its queue; the page files are kept$"
    cancel -a "$CUPS_EVE"
    cupsenable "$CUPS_EVE"
    ;;
*)
    cups_fail "unknown case $case_name"
    ;;
esac
echo "print_e2e $case_name: ok"
