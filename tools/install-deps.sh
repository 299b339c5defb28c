#!/usr/bin/env bash
# Installs the packages of tools/packages.txt that this machine lacks: as
# root with apt-get, otherwise it names them and fails.
set -euo pipefail
list="$(dirname "$0")/packages.txt"
missing=()
while read -r p; do
  p=${p%%#*}; p=${p//[[:space:]]/}
  [ -n "$p" ] || continue
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done < "$list"
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages: ${missing[*]}" >&2
  echo "install-deps: run as root, or: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y "${missing[@]}"
