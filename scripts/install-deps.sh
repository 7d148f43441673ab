#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need;
# with the argument "fuzz" also Clang and its libFuzzer runtime (make fuzz);
# with "bench" also the outside libraries the benchmarks compare against
# (make bench only; never needed to build or test).
# Idempotent: when everything is present it only asks dpkg and returns.
set -euo pipefail

# What each group is for: the compilers, build tools and linker; Qt with its
# code generators; OpenGL and the software renderer the GL tests draw with,
# Xlib for the tests that send X input; the ORB and its IDL compiler; the
# test framework; the virtual X server of `make test`; uncompress (opened .Z
# files) and zlib (.gz); the fonts the pictures are drawn and checked with (one
# with line leading) and the icon theme the build takes pictures from; Python
# for the IDL compiler and the generated-table checks; the desktop-entry check
# of the install test.
PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config lld
  qtbase5-dev qtbase5-dev-tools
  libgl1-mesa-dev libgl1-mesa-dri libx11-dev
  omniidl libomniorb4-dev
  libgtest-dev libgmock-dev
  xvfb xauth
  ncompress zlib1g-dev
  fonts-dejavu-core fonts-dejavu-extra oxygen-icon-theme
  python3
  desktop-file-utils
)
if [ "${1:-}" = "fuzz" ]; then
  PACKAGES+=(clang-14 libclang-rt-14-dev)
fi
if [ "${1:-}" = "bench" ]; then
  PACKAGES+=(python3-vtk9 python3-matplotlib python3-numpy openbox)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
