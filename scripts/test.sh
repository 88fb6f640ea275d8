#!/usr/bin/env bash
# Builds Frostwheel and runs every test headless (no display, no sound card needed).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${FROSTWHEEL_BUILD_DIR:-$here/build}"
"$here/scripts/setup.sh"
# A new warning fails the run as an error would.
"$here/scripts/build.sh" -DFROSTWHEEL_WERROR=ON
cd "$build"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ctest --output-on-failure -j"$(nproc)"
