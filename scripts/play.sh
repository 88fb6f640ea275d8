#!/usr/bin/env bash
# Builds Frostwheel and starts it in a window.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${FROSTWHEEL_BUILD_DIR:-$here/build}"
"$here/scripts/setup.sh"
"$here/scripts/build.sh"
exec "$build/frostwheel"
