#!/usr/bin/env bash
# The package lists: packages_test.sh SOURCE_DIR
# Every name in them is a package that apt knows, and what make run
# installs (tools/packages-run.txt), with everything it depends on, holds
# no X terminal, print server or test framework.
set -u
tools=$1/tools
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
command -v apt-cache >/dev/null || { echo "apt-cache is missing (not a Debian system): test skipped"; exit 77; }

names() { sed 's/#.*//' "$@" | tr -s ' \t' '\n\n' | sed '/^$/d' | sort -u; }
run=$(names "$tools/packages-run.txt")
known=$(apt-cache show --no-all-versions $(names "$tools"/packages*.txt) 2>/dev/null |
    sed -n 's/^Package: //p' | sort -u)
unknown=$(comm -23 <(names "$tools"/packages*.txt) <(echo "$known"))
[ -z "$unknown" ] || fail "packages that apt does not know: $unknown"

# What make run brings onto the machine: the list and what it depends on,
# every alternative counted.
brought=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
    --no-replaces --no-enhances $run 2>/dev/null | sed -n 's/^\([^ <][^ ]*\)$/\1/p' | sort -u)
missed=$(comm -23 <(echo "$run") <(echo "$brought") | paste -sd ' ')
[ -z "$missed" ] || fail "apt-cache depends does not know make run's packages: $missed"
# what: a pattern for the packages it names
forbidden=(
    'an X terminal or display:^(xterm|kitty|mlterm|rxvt-unicode.*|zutty|tmux|screen|xvfb|xserver-.*|xdotool)$'
    'a print server:^(cups|cups-daemon|cups-browsed|cups-filters|cups-ipp-utils|printer-driver-.*)$'
    'a test framework:^(googletest|libgtest-dev|libgmock-dev|libbenchmark-dev|catch2|libboost-test.*-dev)$'
)
for entry in "${forbidden[@]}"; do
    found=$(grep -E "${entry#*:}" <<<"$brought" | paste -sd ' ')
    [ -z "$found" ] || fail "make run installs ${entry%%:*}: $found"
done
terminals=$(apt-cache show --no-all-versions $brought 2>/dev/null |
    awk '/^Package:/ { p = $2 } /^Provides:.*x-terminal-emulator/ { print p }' | paste -sd ' ')
[ -z "$terminals" ] || fail "make run installs an X terminal: $terminals"

[ "$failures" -eq 0 ] || exit 1
echo ok
