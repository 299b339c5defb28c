# cups_lib.sh: a private print system for the print tests, and reading its
# printed pages back.  Source it from a bash script (set -euo pipefail).
#
#   cups_start         start a cupsd of our own: its own configuration,
#                      socket, spool and logs under a temporary folder, and a
#                      cups-pdf queue, CUPS_QUEUE, whose PDFs land in
#                      $CUPS_DIR/out.  CUPS_SERVER points lp at it.  The
#                      machine's own cupsd and queues are never used.
#   cups_stop          stop that cupsd and remove what was made (also at exit)
#   cups_job_pdf ID    wait (bounded) until job ID is done; print its PDF's path
#   cups_expected FILE LINES [reverse]
#                      what the page file FILE must print as, pages of LINES
#                      lines: "PAGE<TAB>ROW<TAB>TEXT" for every line with text
#                      (rows from 0, trailing blanks dropped), then
#                      "pages N"; with reverse, the pages last to first
#   cups_printed PDF TOP LPI LEFT CPI
#                      the same listing read back from a printed PDF, rows
#                      and columns from the words' positions
#
# The cups-pdf backend reads its settings from /etc/cups, a fixed folder:
# the queue gets a configuration of its own there (cups-pdf-NAME.conf for
# the device cups-pdf:/NAME), a new file with a name unique to this test,
# that sends the PDFs, the spool and the log to our folder and is removed
# at the end.  No file of the machine's own print system is changed.
# cups-pdf runs only as root; the scripts skip (77) for anyone else.

CUPS_DIR=""
CUPS_PID=""
CUPS_PDF_CONF=""
CUPS_QUEUE=duopager-test

cups_fail() {
    echo "FAIL: $*" >&2
    [ -z "$CUPS_DIR" ] || tail -n 20 "$CUPS_DIR/log/error_log" >&2 2>/dev/null || true
    exit 1
}

cups_stop() {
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
    if [ "$(id -u)" -ne 0 ]; then
        echo "SKIP: the cups-pdf backend prints only when the print system runs as root" >&2
        exit 77
    fi
    for tool in cupsd lpadmin lp lpstat pdftotext pdfinfo perl; do
        command -v "$tool" >/dev/null || cups_fail "$tool is missing (tools/packages.txt installs it)"
    done
    trap cups_stop EXIT
    CUPS_DIR=$(mktemp -d /tmp/duopager-cups-XXXXXX)
    chmod 755 "$CUPS_DIR"  # the filters run as lp
    local d=$CUPS_DIR
    mkdir -p "$d/conf" "$d/spool" "$d/cache" "$d/state" "$d/log" "$d/tmp" "$d/out" "$d/pdf-spool" "$d/home"
    chmod 1777 "$d/tmp" "$d/out" "$d/pdf-spool"
    cat >"$d/conf/cupsd.conf" <<END
Listen $d/cups.sock
LogLevel info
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
User lp
Group lp
SystemGroup root
END
    local name
    name="duopager-test-$$-$(basename "$d")"
    CUPS_PDF_CONF=/etc/cups/cups-pdf-$name.conf
    [ ! -e "$CUPS_PDF_CONF" ] || cups_fail "$CUPS_PDF_CONF exists already"
    cat >"$CUPS_PDF_CONF" <<END
Out $d/out
AnonDirName $d/out
Spool $d/pdf-spool
Log $d/log
Label 0
END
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
    # pdftocairo keeps the text as text, so that it can be read back.
    lpadmin -p "$CUPS_QUEUE" -v "cups-pdf:/$name" -E -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd \
        -o pdftops-renderer-default=pdftocairo 2>/dev/null || cups_fail "lpadmin refused the queue"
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
            my $row = int(($y - $top) / (72 / $lpi));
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
