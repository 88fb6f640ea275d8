#!/usr/bin/env bash
# The window build's memory over a long session: rides level after level under Xvfb with the
# throttle held (NEXT after a win, RETRY after a fall, PLAY on the level select), and prints the
# resident size and its high-water mark every SAMPLE seconds.
#   bench/window_memory.sh [MINUTES=30] [SAMPLE=60]      (needs xvfb and xdotool)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${FROSTWHEEL_BUILD_DIR:-$here/build}"
minutes="${1:-30}"
sample="${2:-60}"
display=":$((50 + RANDOM % 40))"
data="$(mktemp -d)"
Xvfb "$display" -screen 0 1280x720x24 > /dev/null 2>&1 &
xvfb=$!
trap 'kill $game $xvfb 2> /dev/null || true; rm -rf "$data"' EXIT
sleep 1
export DISPLAY="$display"
XDG_DATA_HOME="$data" SDL_AUDIODRIVER=dummy "$build/frostwheel" --record-links > /dev/null 2>&1 &
game=$!
# Design-stage point (700 x 525, shown whole in 1280x720) to window pixels.
at() { xdotool mousemove "$(python3 -c "print(round(160 + $1 * 720 / 525))")" "$(python3 -c "print(round($2 * 720 / 525))")"; }
tap() { at "$1" "$2"; xdotool click 1; sleep 0.8; }
sleep 9
tap 392 334   # title: PLAY
tap 350 478   # how to ride: PLAY
tap 468 472   # level select: PLAY (level 1)
xdotool keydown Up
start=$(date +%s)
next_sample=$start
echo "seconds VmRSS_kB VmHWM_kB"
while (( $(date +%s) - start < minutes * 60 )); do
  tap 350 362   # a win: NEXT
  tap 468 472   # the level select: PLAY
  tap 350 412   # a fall: RETRY
  xdotool keydown Up
  now=$(date +%s)
  if (( now >= next_sample )); then
    rss=$(awk '/VmRSS/ {print $2}' "/proc/$game/status")
    hwm=$(awk '/VmHWM/ {print $2}' "/proc/$game/status")
    echo "$((now - start)) $rss $hwm"
    next_sample=$((now + sample))
  fi
  sleep 4
done
