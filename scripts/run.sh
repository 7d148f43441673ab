#!/usr/bin/env bash
# Runs zephrane5d on the samples: the device-sized ones the build generates
# into <build>/samples (each data file with the set file of the same stem,
# when there is one), or the small bundled ones in samples/ when none were
# generated. In a window when a display is present (all of them at once);
# without one, under a virtual display, a batch image of each with the paths
# printed; when none could be drawn it says why and fails.
set -euo pipefail
# Without a display, run under a virtual X server and write images instead.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  ZP_RUN_VIRTUAL=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
dir=${1:-build/release}
root=$(cd "$(dirname "$0")/.." && pwd)
exe="$dir/framework/main/zephrane5d"
generated="$dir/samples"
out="$dir/run-images"
mkdir -p "$out"
# The program only reports its installation root; the tree it runs from is one.
export KORVANE=${KORVANE:-$root}
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  export XDG_RUNTIME_DIR
fi

shopt -s nullglob
# The data files to open, in this order (a set file alone is not one).
samples=()
technology=()
measured=()
if [ -d "$generated" ]; then
  samples=("$generated"/*.str "$generated"/*.dat "$generated"/*.rsm "$generated"/*.sta "$generated"/*.csv)
  technology=("$generated"/*.tec)
  measured=("$generated"/*_measured.txt)
fi
if [ ${#samples[@]} -eq 0 ]; then
  echo "No generated samples in $generated; opening the bundled ones."
  samples=("$root"/samples/*.str "$root"/samples/*.dat)
fi

# The set files of a sample: those of the same stem (.setx or .set), and
# those whose stem continues it after "_" or "-" (several looks at one file).
sets_of() {
  local stem=${1%.*} set
  for set in "$stem".setx "$stem".set "$stem"_*.setx "$stem"_*.set "$stem"-*.setx "$stem"-*.set; do
    [ -f "$set" ] && echo "$set"
  done
  return 0
}

# Each look at each sample, one line per view: the file, a tab, its set file
# (empty for none).
looks() {
  local sample set found
  for sample in "${samples[@]}"; do
    found=0
    while IFS= read -r set; do
      printf '%s\t%s\n' "$sample" "$set"
      found=1
    done < <(sets_of "$sample")
    [ "$found" = 1 ] || printf '%s\t\n' "$sample"
  done
}

# The arguments that open one look.
look_args() {
  args=("$1")
  [ -n "$2" ] && args+=(-set "$2")
  return 0
}

# One batch image of a look, named after its set file (or its data file
# without one); prints its path when it was written.
batch_image() {
  local sample=$1 set=$2 image
  image="$out/$(basename "${set:-$sample}")"
  image="${image%.*}.png"
  rm -f "$image"
  look_args "$sample" "$set"
  if "$exe" -nosplash -nokipc -png "$image" "${args[@]}" >"$out/last.log" 2>&1 && [ -s "$image" ]; then
    echo "$image"
    return 0
  fi
  return 1
}

# Set files in the generated folder that belong to no data file are named,
# not guessed at.
orphans() {
  local set stem sample owned
  [ -d "$generated" ] || return 0
  for set in "$generated"/*.setx "$generated"/*.set; do
    owned=0
    for sample in "${samples[@]}"; do
      stem=${sample%.*}
      case "${set%.*}" in
        "$stem" | "$stem"_* | "$stem"-*) owned=1 ;;
      esac
    done
    [ "$owned" = 1 ] || echo "(not opened: $(basename "$set") names no data file of the same stem)"
  done
}

if [ ! -x "$exe" ]; then
  echo "zephrane5d is not built in $dir (make run builds it)." >&2
  exit 1
fi

if [ -z "${ZP_RUN_VIRTUAL:-}" ]; then
  # A window: first ask whether a structure can be drawn at all.
  probe=$(mktemp -d)
  if ! "$exe" -nosplash -nokipc -png "$probe/probe" "${samples[0]}" >/dev/null 2>&1; then
    echo "zephrane5d: the first sample could not be drawn; the window may show only the welcome view."
  fi
  rm -rf "$probe"
  all=()
  while IFS=$'\t' read -r sample set; do
    look_args "$sample" "$set"
    # The response surfaces' views also get the measured wafers.
    case "$sample" in
      *.rsm) [ ${#measured[@]} -gt 0 ] && args=("$sample" -measured "${measured[0]}" "${args[@]:1}") ;;
    esac
    all+=("${args[@]}")
  done < <(looks)
  orphans
  # The technology after the response surfaces that register its names (a
  # technology file opens no view of its own, so batch images go without).
  exec "$exe" "${all[@]}" "${technology[@]}"
fi

echo "--- zephrane5d under a virtual display: its OpenGL context"
"$exe" -nosplash -nokipc -glinfo | cut -c1-100 | head -4 || true
shown=0
while IFS=$'\t' read -r sample set; do
  echo "--- zephrane5d -png: a batch image of $(basename "$sample")${set:+ with $(basename "$set")}"
  if batch_image "$sample" "$set"; then
    shown=1
  else
    echo "not written (zephrane5d said:"
    sed 's/^/  /' "$out/last.log"
    echo ")"
  fi
done < <(looks)
orphans
if [ "$shown" = 0 ]; then
  echo "zephrane5d drew none of the samples (its reasons are above)." >&2
  exit 1
fi
