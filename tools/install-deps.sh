#!/usr/bin/env bash
# Installs the packages of the given lists (one a line, # comments) that
# this machine lacks: as root with apt-get, otherwise it names them and
# fails.  Without a list: the program's and the tests' (make test's).
#   install-deps.sh [LIST]...
set -euo pipefail
tools=$(dirname "$0")
[ $# -gt 0 ] || set -- "$tools/packages-run.txt" "$tools/packages.txt"
wanted=$(sed 's/#.*//' "$@" | tr -s ' \t' '\n\n' | sed '/^$/d' | sort -u)
# One query for them all: a package dpkg does not know is missing too.
installed=$({ dpkg-query -W -f='${Package} ${Status}\n' $wanted 2>/dev/null || true; } |
    awk '/ install ok installed$/ { sub(/:.*/, "", $1); print $1 }' | sort -u)
mapfile -t missing < <(comm -23 <(echo "$wanted") <(echo "$installed"))
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages: ${missing[*]}" >&2
  echo "install-deps: run as root, or: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y "${missing[@]}"
