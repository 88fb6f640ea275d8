#!/usr/bin/env bash
# Renders the launcher icon (packaging/icons/frostwheel.svg) at the sizes the install puts in the
# hicolor theme. Needs rsvg-convert (librsvg2-bin); run it after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")/icons"
for size in 16 24 32 48 64 128 256 512; do
  rsvg-convert -w "$size" -h "$size" frostwheel.svg -o "frostwheel-$size.png"
done
