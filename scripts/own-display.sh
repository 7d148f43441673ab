#!/usr/bin/env bash
# Runs a command on an X server of its own: for a test that reads back what
# the screen shows, which windows of other tests sharing a server would cover.
# Xvfb picks a free display number itself (-displayfd), so runs side by side
# never race for one.
set -euo pipefail
fifo_dir=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -rf "$fifo_dir"' EXIT
mkfifo "$fifo_dir/fd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo_dir/fd" 2>"$fifo_dir/log" &
xvfb=$!
if ! read -r -t 60 number <"$fifo_dir/fd" || [ -z "$number" ]; then
  echo "own-display: Xvfb did not start:" >&2
  cat "$fifo_dir/log" >&2
  exit 1
fi
DISPLAY=":$number" "$@"
