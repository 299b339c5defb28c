#!/usr/bin/env bash
# make install as a packager runs it: install_test.sh SOURCE_DIR BUILD_DIR
# Both files land under DESTDIR/PREFIX, and the installed program runs.
set -u
src=$1
build=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

make -s -C "$src" install BUILD="$build" DESTDIR="$stage" PREFIX=/usr >"$stage/log" 2>&1 ||
    fail "make install: $(cat "$stage/log")"
[ -x "$stage/usr/bin/duopager" ] || fail "no program in $stage/usr/bin"
cmp -s "$src/doc/duopager.1" "$stage/usr/share/man/man1/duopager.1" || fail "no man page in usr/share/man/man1"
[ "$("$stage/usr/bin/duopager" --version | head -1)" = "duopager 2.0" ] || fail "the installed program does not run"
[ -z "$(find "$stage" -type f ! -path "$stage/usr/*" ! -name log)" ] || fail "files outside PREFIX"

[ "$failures" -eq 0 ] || exit 1
echo ok
