#!/usr/bin/env bash
# Runs one fuzz target for a bounded time on its corpus folder and prints the
# closing figures.  Usage: fuzz/run.sh BUILD_DIR TARGET SECONDS
# A finding leaves its input in BUILD_DIR/findings/ and makes the script fail.
set -euo pipefail
build=$1 target=$2 seconds=$3
corpus=$build/corpus/$target
findings=$build/findings
mkdir -p "$corpus" "$findings"
log=$build/$target.log
status=0
"$build/fuzz/$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
  -print_final_stats=1 -artifact_prefix="$findings/$target-" "$corpus" $(ls -d fuzz/seeds/"$target" 2>/dev/null) >"$log" 2>&1 || status=$?
grep -E '^#[0-9]+.*(DONE|pulse|NEW)' "$log" | tail -n 1 || true
grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log" || true
if [ "$status" -ne 0 ]; then
  tail -n 40 "$log"
  echo "$target: finding, see $findings" >&2
fi
exit "$status"
