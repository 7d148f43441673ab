#!/usr/bin/env bash
# The 2D view's banded contour paint side by side with an outside plotting
# library on the same meshes and field: bench_mesh_paint writes each mesh,
# then, when python3-matplotlib is importable, its Agg backend times the full
# banded plot (tricontourf + draw, bands only as the view draws them) and the
# redraw of the banded result after a pan and after a zoom
# (scripts/anchors/mpl_bands.py), and the
# ratios ours/anchor are printed.
# Sizes alternate: ours, then the anchor, per mesh. The library is only a
# yardstick; install it with `bash scripts/install-deps.sh bench`.
set -euo pipefail
dir=${1:-build/release}
dir=$(cd "$dir" && pwd)
data="$dir/bench-data/mesh2d"
mkdir -p "$data"
grids=(${BENCH_2D_GRIDS:-300 710})
# The system's interpreter first: the Debian package installs there, while a
# python3 earlier on the PATH may not see it.
anchor=0
for py in /usr/bin/python3 python3; do
  if "$py" -c "import matplotlib, numpy" >/dev/null 2>&1; then
    anchor=1
    break
  fi
done
if [ "$anchor" = 0 ]; then
  echo "bench-anchor-2d: python3-matplotlib is not importable; ours only (bash scripts/install-deps.sh bench adds it)"
fi
load=$(cut -d' ' -f1-3 /proc/loadavg)
echo "2D banded contours, ours beside the anchor; load average $load"
for n in "${grids[@]}"; do
  ours=$(QT_QPA_PLATFORM=offscreen "$dir/bin/bench_mesh_paint" --grid "$n" --dump "$data" 2>/dev/null)
  echo "$ours"
  if [ "$anchor" = 1 ]; then
    # Our row: grid, triangles, first, same, pan, zoom (ms).
    row=$(echo "$ours" | awk -v n="$n" '$1 ~ "^"n"x" {print $3, $4, $5, $6}')
    # The view's picture here is 800x600 (bench_mesh_paint).
    anchor_out=$(MPLBACKEND=Agg "$py" "$(dirname "$0")/anchors/mpl_bands.py" "$data" "$n" 3 800 600)
    grep -v '^ANCHOR2D' <<<"$anchor_out"
    # Its row: n, triangles, medians (full, pan, zoom), bests (full, pan, zoom), cpu (pan, zoom).
    read -r _ _ _ _ _ _ full pan zoom _ < <(grep '^ANCHOR2D' <<<"$anchor_out")
    awk -v r="$row" -v f="$full" -v p="$pan" -v z="$zoom" 'BEGIN {
      split(r, o, " ")
      printf "  ours/anchor (best of each): first paint / full %.2f, pan %.2f, zoom %.2f\n", o[1] / f, o[3] / p, o[4] / z
    }'
  fi
done
rm -f "$data"/mesh*.xy "$data"/mesh*.tri "$data"/mesh*.val
