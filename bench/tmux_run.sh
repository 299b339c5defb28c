#!/usr/bin/env bash
# The whole program on one source, as a user runs it: started in tmux at
# 80 x 25, the settings typed into the form (page length 66, odd indent 4,
# even indent 8, page numbers on line 1 at columns 70 and 2, form feeds on),
# Ctrl+J to start.  Prints the seconds from Ctrl+J until the program has
# exited, and its peak resident memory in KiB.
#   tmux_run.sh DUOPAGER DIR NAME     (NAME: the source, in DIR)
set -euo pipefail
bin=$(realpath "$1") dir=$(realpath "$2") name=$3
sock=duopager-bench-$$
tmx() { tmux -L "$sock" -f /dev/null "$@"; }
cleanup() { tmx kill-server 2>/dev/null || true; rm -f "$dir/TMUX.RSS"; }
trap cleanup EXIT

tmx new-session -d -x 80 -y 25 -e TERM=xterm-256color \
  "cd '$dir' && /usr/bin/time -f %M -o TMUX.RSS '$bin'; tmux -L '$sock' wait-for -S done"

# The form is up once the status line shows its help text.
for _ in $(seq 200); do
  tmx capture-pane -p 2>/dev/null | grep -q 'Press Esc' && break
  sleep 0.05
done
tmx capture-pane -p | grep -q 'Press Esc' || { echo "0 0 the form did not appear"; exit 1; }

# Fields in Tab order: name, ignore form feeds, page length, odd indent, tab
# value, even indent, first page, odd column, number line, even column.
tmx send-keys -l "$name"
tmx send-keys Tab Tab Tab
tmx send-keys -l 4
tmx send-keys Tab Tab
tmx send-keys -l 8
tmx send-keys Tab Tab
tmx send-keys -l 70
tmx send-keys Tab
tmx send-keys -l 1
tmx send-keys Tab
tmx send-keys -l 2
sleep 0.3  # let the form take every key before the clock starts

start=$(date +%s%N)
tmx send-keys C-j
tmx wait-for done
end=$(date +%s%N)

stem=${name%%.*}
[ -s "$dir/$stem.odd" ] && [ -s "$dir/$stem.evn" ] || { echo "0 0 no page files were written"; exit 1; }
echo "$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", (e - s) / 1e9 }') $(tail -n1 "$dir/TMUX.RSS")"
