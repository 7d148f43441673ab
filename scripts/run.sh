#!/usr/bin/env bash
# Runs the program on the bundled sample; until the application shell exists
# it shows the libraries working through their developer drivers.
set -euo pipefail
# Without a display, run under a virtual X server so OpenGL work can be shown.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
dir=${1:-build/release}
root=$(cd "$(dirname "$0")/.." && pwd)
exe="$dir/framework/main/zephrane5d"
if [ -x "$exe" ]; then
  exec "$exe" "$root/samples/"*.str
fi
echo "zephrane5d: the application shell is not built yet; showing the libraries instead."
if [ -x "$dir/bin/kdbtool" ]; then
  for f in "$root"/samples/*.str; do
    echo "--- the bundled sample $(basename "$f"), read by the structure database"
    "$dir/bin/kdbtool" read "$f"
  done
fi
for t in "$dir"/bin/*; do
  [ -x "$t" ] || continue
  echo "--- $(basename "$t") demo"
  "$t" demo || true
done
