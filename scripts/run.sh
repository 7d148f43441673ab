#!/usr/bin/env bash
# Runs the program on the bundled sample; until the application shell exists
# it shows the libraries working through their developer drivers.
set -euo pipefail
dir=${1:-build/release}
root=$(cd "$(dirname "$0")/.." && pwd)
exe="$dir/framework/main/zephrane5d"
if [ -x "$exe" ]; then
  exec "$exe" "$root/samples/"*.str
fi
echo "zephrane5d: the application shell is not built yet; showing the libraries instead."
for t in "$dir"/bin/*; do
  [ -x "$t" ] || continue
  echo "--- $(basename "$t") demo"
  "$t" demo || true
done
