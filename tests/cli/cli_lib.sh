# What the command-line shell tests share, sourced with the program's path
# as $1: a scratch folder to work in, removed at the end (read-only folders
# in it too), and the failures counted by fail().
set -u
duopager=$(realpath "$1")
dir=$(mktemp -d)
trap 'chmod -R u+w "$dir"; rm -rf "$dir"' EXIT
cd "$dir" || exit 1
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Sets as_user, the command prefix for a case about permissions: root writes
# anywhere, so root runs such a case as nobody, let into the scratch folder.
# False when that user cannot run the program, so the case is skipped.
as_unprivileged() {
    as_user=()
    if [ "$(id -u)" -eq 0 ]; then
        chmod a+rx "$dir"
        as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    fi
    "${as_user[@]}" "$duopager" --version >/dev/null 2>&1
}
