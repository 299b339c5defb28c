# cups_lib.sh: a private print system for the print tests, and reading its
# printed pages back.  Source it from a bash script (set -euo pipefail).
#
#   cups_start         start a cupsd of our own: its own configuration,
#                      socket, spool and logs under a temporary folder.
#                      CUPS_SERVER points lp and libcups at it.  The
#                      machine's own cupsd and queues are never used.  As
#                      root it also gets a cups-pdf queue, CUPS_QUEUE, whose
#                      PDFs land in $CUPS_DIR/out (CUPS_QUEUE is empty for
#                      anyone else)
#   cups_require_pdf   skip (77) unless the cups-pdf queue is there
#   cups_start_printers
#                      start two IPP printers of our own (ippeveprinter, on
#                      a D-Bus of their own) that keep every document they
#                      get, with a queue on each: CUPS_EVE, an IPP
#                      Everywhere queue (ipp-everywhere.conf: no A5, no
#                      Tabloid, 12.7 mm unprintable at the bottom), and
#                      CUPS_PPD, a queue with the PPD margins36.ppd (36
#                      points unprintable at top and bottom), whose printer
#                      (margins36-printer.conf) lacks Tabloid
#   cups_stop          stop all that and remove what was made (also at exit)
#   cups_job_pdf ID    wait (bounded) until job ID is done; print its PDF's path
#   cups_job_end QUEUE ID
#                      wait (bounded) until job ID on QUEUE has ended
#   cups_printer_pdf QUEUE [N]
#                      the last document (N: the Nth from the last) that the
#                      printer behind CUPS_EVE or CUPS_PPD kept, with its
#                      text made readable: print its path
#   cups_expected FILE LINES [reverse]
#                      what the page file FILE must print as, pages of LINES
#                      lines: "PAGE<TAB>ROW<TAB>TEXT" for every line with text
#                      (rows from 0, trailing blanks dropped), then
#                      "pages N"; with reverse, the pages last to first
#   cups_printed PDF TOP LPI LEFT CPI
#                      the same listing read back from a printed PDF, rows
#                      and columns from the words' positions
#   cups_inside PDF TOP BOTTOM LEFT RIGHT
#                      fail, naming the first word that lies outside them,
#                      unless every word lies within these margins (points)
#   cups_page_size PDF the size of the PDF's first page, "WIDTH HEIGHT" in
#                      whole points
#
# The cups-pdf backend reads its settings from /etc/cups, a fixed folder:
# the queue gets a configuration of its own there (cups-pdf-NAME.conf for
# the device cups-pdf:/NAME), a new file with a name unique to this test,
# that sends the PDFs, the spool and the log to our folder and is removed
# at the end.  No file of the machine's own print system is changed.
# cups-pdf runs only as root; for anyone else the print system runs as that
# user, with the IPP printers only.

CUPS_DIR=""
CUPS_PID=""
CUPS_PDF_CONF=""
CUPS_QUEUE=""
CUPS_EVE=duopager-eve
CUPS_PPD=duopager-ppd36
CUPS_HELPERS=()  # the pids of the D-Bus daemon and the printers
declare -A CUPS_SPOOL  # queue -> the folder where its printer keeps documents

cups_fail() {
    echo "FAIL: $*" >&2
    [ -z "$CUPS_DIR" ] || tail -n 20 "$CUPS_DIR/log/error_log" >&2 2>/dev/null || true
    exit 1
}

cups_stop() {
    local pid
    for pid in "${CUPS_HELPERS[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${CUPS_HELPERS[@]}"; do wait "$pid" 2>/dev/null || true; done
    CUPS_HELPERS=()
    if [ -n "$CUPS_PID" ]; then
        kill "$CUPS_PID" 2>/dev/null || true
        for _ in $(seq 1 50); do kill -0 "$CUPS_PID" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$CUPS_PID" 2>/dev/null || true
        wait "$CUPS_PID" 2>/dev/null || true
        CUPS_PID=""
    fi
    [ -z "$CUPS_PDF_CONF" ] || rm -f "$CUPS_PDF_CONF"
    CUPS_PDF_CONF=""
    [ -z "$CUPS_DIR" ] || rm -rf "$CUPS_DIR"
    CUPS_DIR=""
}

cups_start() {
    for tool in cupsd lpadmin lp lpstat pdftotext pdfinfo pdftocairo perl; do
        command -v "$tool" >/dev/null || cups_fail "$tool is missing (tools/packages.txt installs it)"
    done
    trap cups_stop EXIT
    CUPS_DIR=$(mktemp -d /tmp/duopager-cups-XXXXXX)
    chmod 755 "$CUPS_DIR"  # the filters run as lp
    local d=$CUPS_DIR root=""
    [ "$(id -u)" -ne 0 ] || root=1
    mkdir -p "$d/conf" "$d/spool" "$d/cache" "$d/state" "$d/log" "$d/tmp" "$d/out" "$d/pdf-spool" "$d/home"
    chmod 1777 "$d/tmp" "$d/out" "$d/pdf-spool"
    cat >"$d/conf/cupsd.conf" <<END
Listen $d/cups.sock
LogLevel info
MaxLogSize 0
Browsing No
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
END
    # As root the filters and backends run as lp; for anyone else
    # everything runs as that user.
    local user=lp group=lp system=root
    [ -n "$root" ] || { user=$(id -un); group=$(id -gn); system=$group; }
    cat >"$d/conf/cups-files.conf" <<END
ServerRoot $d/conf
RequestRoot $d/spool
TempDir $d/tmp
CacheDir $d/cache
StateDir $d/state
Printcap $d/state/printcap
ServerBin /usr/lib/cups
DataDir /usr/share/cups
AccessLog $d/log/access_log
ErrorLog $d/log/error_log
PageLog $d/log/page_log
FileDevice No
User $user
Group $group
SystemGroup $system
END
    local name
    name="duopager-test-$$-$(basename "$d")"
    if [ -n "$root" ]; then
        CUPS_PDF_CONF=/etc/cups/cups-pdf-$name.conf
        [ ! -e "$CUPS_PDF_CONF" ] || cups_fail "$CUPS_PDF_CONF exists already"
        cat >"$CUPS_PDF_CONF" <<END
Out $d/out
AnonDirName $d/out
Spool $d/pdf-spool
Log $d/log
Label 0
END
    fi
    cupsd -f -c "$d/conf/cupsd.conf" -s "$d/conf/cups-files.conf" >"$d/log/cupsd.out" 2>&1 </dev/null &
    CUPS_PID=$!
    export CUPS_SERVER=$d/cups.sock
    export HOME=$d/home  # no lpoptions of the user's own
    unset PRINTER LPDEST
    local up=""
    for _ in $(seq 1 100); do
        kill -0 "$CUPS_PID" 2>/dev/null || cups_fail "cupsd ended: $(cat "$d/log/cupsd.out")"
        if [ -S "$d/cups.sock" ] && lpstat -r >/dev/null 2>&1; then up=1; break; fi
        sleep 0.1
    done
    [ -n "$up" ] || cups_fail "cupsd did not start"
    [ -n "$root" ] || return 0
    # pdftocairo keeps the text as text, so that it can be read back.
    CUPS_QUEUE=duopager-test
    lpadmin -p "$CUPS_QUEUE" -v "cups-pdf:/$name" -E -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd \
        -o pdftops-renderer-default=pdftocairo 2>/dev/null || cups_fail "lpadmin refused the queue"
}

cups_require_pdf() {
    if [ -z "$CUPS_QUEUE" ]; then
        echo "SKIP: the cups-pdf backend prints only when the print system runs as root" >&2
        exit 77
    fi
}

# NAME CONF: an ippeveprinter called NAME with the attributes of CONF on a
# free port, keeping its documents in $CUPS_DIR/printer-NAME; its port in
# CUPS_PORT.
cups_ipp_printer() {
    local name=$1 conf=$2 spool=$CUPS_DIR/printer-$1 port pid
    mkdir -p "$spool"
    for _ in $(seq 1 20); do
        port=$((20000 + RANDOM % 30000))
        # The print command does nothing, so that a job ends at once.
        DBUS_SYSTEM_BUS_ADDRESS=unix:path=$CUPS_DIR/dbus.sock \
            ippeveprinter -r off -k -c /bin/true -d "$spool" -p "$port" -a "$conf" "$name" \
            >"$CUPS_DIR/log/$name.log" 2>&1 </dev/null &
        pid=$!
        for _ in $(seq 1 50); do
            kill -0 "$pid" 2>/dev/null || break  # the port was taken: another one
            # Ours, not another test's printer on the same port.  (ipptool's
            # test fails on the doubled document-format-supported.)
            if { ipptool -tv "ipp://localhost:$port/ipp/print" get-printer-attributes.test 2>/dev/null || true; } |
                grep "printer-name (nameWithoutLanguage) = $name\$" >/dev/null; then
                CUPS_HELPERS+=("$pid")
                CUPS_PORT=$port
                return 0
            fi
            sleep 0.1
        done
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    cups_fail "ippeveprinter $name did not start: $(tail -n 5 "$CUPS_DIR/log/$name.log")"
}

cups_start_printers() {
    for tool in ippeveprinter ipptool dbus-daemon; do
        command -v "$tool" >/dev/null || cups_fail "$tool is missing (tools/packages.txt installs it)"
    done
    local here
    here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
    # ippeveprinter will not start without a D-Bus to announce itself on;
    # this one is the test's own and announces nothing.
    dbus-daemon --session --address="unix:path=$CUPS_DIR/dbus.sock" --nofork --nopidfile \
        >"$CUPS_DIR/log/dbus.log" 2>&1 </dev/null &
    CUPS_HELPERS+=("$!")
    for _ in $(seq 1 50); do [ -S "$CUPS_DIR/dbus.sock" ] && break; sleep 0.1; done
    [ -S "$CUPS_DIR/dbus.sock" ] || cups_fail "dbus-daemon did not start: $(cat "$CUPS_DIR/log/dbus.log")"

    # The queues are made from the printers' own answers, then told not to
    # ask the printer over SNMP, which costs seconds a job.
    cups_ipp_printer "$CUPS_EVE-$$" "$here/ipp-everywhere.conf"
    lpadmin -p "$CUPS_EVE" -E -v "ipp://localhost:$CUPS_PORT/ipp/print" -m everywhere 2>/dev/null ||
        cups_fail "lpadmin refused the IPP Everywhere queue"
    lpadmin -p "$CUPS_EVE" -v "ipp://localhost:$CUPS_PORT/ipp/print?snmp=false"
    CUPS_SPOOL[$CUPS_EVE]=$CUPS_DIR/printer-$CUPS_EVE-$$
    cups_ipp_printer "$CUPS_PPD-$$" "$here/margins36-printer.conf"
    lpadmin -p "$CUPS_PPD" -E -v "ipp://localhost:$CUPS_PORT/ipp/print?snmp=false" -P "$here/margins36.ppd" \
        2>/dev/null || cups_fail "lpadmin refused the PPD queue"
    CUPS_SPOOL[$CUPS_PPD]=$CUPS_DIR/printer-$CUPS_PPD-$$
}

cups_job_pdf() {
    local id=$1 n=${1##*-} pdf=""
    for _ in $(seq 1 600); do
        if lpstat -W completed -o "$CUPS_QUEUE" 2>/dev/null | grep -q "^$id "; then
            pdf=$(ls "$CUPS_DIR"/out/*-job_"$n".pdf 2>/dev/null | head -n 1 || true)
            [ -z "$pdf" ] || break
        fi
        sleep 0.1
    done
    [ -n "$pdf" ] || cups_fail "job $id gave no PDF: $(lpstat -l -o "$CUPS_QUEUE" 2>&1 | head -5)"
    echo "$pdf"
}

cups_job_end() {
    local queue=$1 id=$2
    for _ in $(seq 1 600); do
        lpstat -W completed -o "$queue" 2>/dev/null | grep -q "^$id " && return 0
        sleep 0.1
    done
    cups_fail "job $id did not end: $(lpstat -l -o "$queue" 2>&1 | head -5)"
}

cups_printer_pdf() {
    local spool=${CUPS_SPOOL[$1]} doc
    doc=$(ls "$spool" | sed -n 's/^\([0-9]*\)-.*\.pdf$/\1 &/p' | sort -n | tail -n "${2:-1}" | head -n 1 |
        cut -d' ' -f2)
    [ -n "$doc" ] || cups_fail "the printer behind $1 kept no document"
    # The text filter's own fonts give pdftotext no text; drawn again by
    # cairo they do, at the same places.
    pdftocairo -pdf "$spool/$doc" "$CUPS_DIR/readable-$doc" || cups_fail "pdftocairo failed on $doc"
    echo "$CUPS_DIR/readable-$doc"
}

cups_inside() {
    pdftotext -bbox "$1" - | perl -e '
        my ($top, $bottom, $left, $right) = @ARGV;
        my $slack = 2;  # a font box reaches a little past its line
        my ($page, $w, $h) = (0, 0, 0);
        while (<STDIN>) {
            if (/<page width="([\d.]+)" height="([\d.]+)"/) { ($w, $h) = ($1, $2); $page++; next; }
            next unless /<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*)<\/word>/;
            next if $1 >= $left - $slack && $3 <= $w - $right + $slack &&
                    $2 >= $top - $slack && $4 <= $h - $bottom + $slack;
            printf "page %d: \"%s\" at %.1f,%.1f to %.1f,%.1f, outside %s,%s to %.1f,%.1f\n",
                $page, $5, $1, $2, $3, $4, $left, $top, $w - $right, $h - $bottom;
            exit 1;
        }' "$2" "$3" "$4" "$5"
}

cups_page_size() {
    pdfinfo "$1" | awk '/^Page size:/ { printf "%d %d\n", $3 + 0.5, $5 + 0.5 }'
}

cups_expected() {
    perl -e '
        my ($file, $lines, $order) = @ARGV;
        open(my $in, "<:raw", $file) or die "$file: $!";
        local $/; my $bytes = <$in>;
        my ($page, $row, @out) = (1, 0);
        # A form feed ends the page; a page also ends after its lines.
        while ($bytes =~ /\G(?:(\f)|([^\r\n\f]*)\r\n)/gc) {
            if (defined $1) { $page++; $row = 0; next; }
            # A TAB prints as blanks up to the next multiple of 8 columns.
            my $text = $2;
            1 while $text =~ s/^([^\t]*)\t/$1 . " " x (8 - length($1) % 8)/e;
            $text =~ s/ +$//;
            push @out, [$page, $row, $text] if $text ne "";
            if (++$row == $lines) { $page++; $row = 0; }
        }
        die "$file: not made of lines and form feeds\n" if (pos($bytes) // 0) != length $bytes;
        my $pages = $row == 0 ? $page - 1 : $page;
        if (($order // "") eq "reverse") {
            $_->[0] = $pages + 1 - $_->[0] for @out;
            @out = sort { $a->[0] <=> $b->[0] || $a->[1] <=> $b->[1] } @out;
        }
        print "$_->[0]\t$_->[1]\t$_->[2]\n" for @out;
        print "pages $pages\n";
    ' "$1" "$2" "${3:-}"
}

cups_printed() {
    local pages
    pages=$(pdfinfo "$1" | awk '/^Pages:/ { print $2 }')
    pdftotext -bbox "$1" - | perl -e '
        my ($top, $lpi, $left, $cpi, $pages) = @ARGV;
        my ($page, %rows) = (0);
        while (<STDIN>) {
            $page++ if /<page /;
            next unless /<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>(.*)<\/word>/;
            my ($x, $y, $word) = ($1, $2, $3);
            $word =~ s/&lt;/</g; $word =~ s/&gt;/>/g; $word =~ s/&quot;/"/g; $word =~ s/&amp;/&/g;
            # A word box starts a little below its line top; the lines of
            # a page drift by a hair from 72 / lpi.
            my $row = int(($y - $top) / (72 / $lpi) + 0.5);
            my $col = int(($x - $left) / (72 / $cpi) + 0.5);
            my $line = $rows{$page}{$row} // "";
            $line .= " " x ($col - length $line) if length $line < $col;
            substr($line, $col, length $word) = $word;
            $rows{$page}{$row} = $line;
        }
        for my $p (sort { $a <=> $b } keys %rows) {
            for my $r (sort { $a <=> $b } keys %{$rows{$p}}) { print "$p\t$r\t$rows{$p}{$r}\n"; }
        }
        print "pages $pages\n";
    ' "$2" "$3" "$4" "$5" "$pages"
}
