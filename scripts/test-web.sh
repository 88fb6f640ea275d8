#!/usr/bin/env bash
# Builds the page (scripts/build-web.sh), replays the recorded rides in both builds (they must
# match), and plays the page in Debian's headless Chromium, driven by
# npm's puppeteer-core (tests/web, no browser download): at 1280x720 with the mouse and at a
# phone's 844x390 (device scale 3) with touch, each state compared with the runner's shot of it.
#   FROSTWHEEL_BUILD_DIR   the desktop build whose frostwheel-sim draws the reference shots
#                          (default build/; built when missing)
#   FROSTWHEEL_WEB_SHOTS   where the page's shots go (default a new folder under /tmp)
#   FROSTWHEEL_WEB_VIEW    desktop or phone: only that one
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${FROSTWHEEL_BUILD_DIR:-$here/build}"
web_build="${FROSTWHEEL_WEB_BUILD:-$here/build-web}"
sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"

"$here/scripts/build-web.sh"
if [ ! -x "$build/frostwheel-sim" ]; then
  "$here/scripts/setup.sh"
  FROSTWHEEL_BUILD_DIR="$build" "$here/scripts/build.sh"
fi
# The desktop's half of the ride comparison, in a build folder made before it existed.
[ -x "$build/frostwheel-ridecheck" ] || cmake --build "$build" --target frostwheel-ridecheck -j"$(nproc)"

need=()
dpkg-query -W -f='${Status}' chromium 2>/dev/null | grep -q "install ok installed" || need+=(chromium)
command -v node > /dev/null 2>&1 || need+=(nodejs)
command -v npm > /dev/null 2>&1 || need+=(npm)
if ((${#need[@]})); then
  echo "test-web.sh: installing ${need[*]}" >&2
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}" > /dev/null
fi

cd "$here/tests/web"
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules ]; then
  PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
  touch node_modules
fi
shots="${FROSTWHEEL_WEB_SHOTS:-$(mktemp -d "${TMPDIR:-/tmp}/frostwheel-web-shots.XXXXXX")}"
node run.js "$web_build/web" "$here/assets/promo" "$build/frostwheel-sim" "$shots"
# The records client's requests through the browser's fetch, and the name field.
node online.js "$web_build/web"
