#!/usr/bin/env bash
# Renders the menu icon (packaging/numivo.svg) to the PNG sizes a desktop's icon theme looks for,
# into packaging/icons/NxN/numivo.png. Run it after changing the SVG and commit what it makes:
# the build installs the PNGs as they are and needs no SVG tool. Uses rsvg-convert (librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v rsvg-convert >/dev/null || { echo "make_icons: needs rsvg-convert (apt-get install librsvg2-bin)" >&2; exit 1; }
for size in 48 64 128 256 512; do
  mkdir -p "packaging/icons/${size}x${size}"
  rsvg-convert --width "$size" --height "$size" packaging/numivo.svg -o "packaging/icons/${size}x${size}/numivo.png"
done
ls -l packaging/icons/*/numivo.png
