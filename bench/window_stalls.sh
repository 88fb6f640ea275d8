#!/usr/bin/env bash
# Stalls a player would feel in the window build: rides levels with their ghost under a virtual X
# server (Xvfb) at each screen size, full screen, and prints the longest gap between two frames
# presented while riding, the race's first frame left out (it is the race being built).
#
# Each run is a fresh game whose progress folder already holds the level's recorded finishing ride
# (tests/replays, ridden by frostwheel-sim) as its best and its ghost, with every level open and
# the house feed served on 127.0.0.1 (so the levels above 5 start). The run rides the level twice
# with the throttle held, for the measured seconds or until a little before the race is decided
# (a fall, the finish: the headless runner says when), the second race started with the HUD's
# restart button: the first race of the window and a second one whose art the first has left in
# the caches, each beside the ghost of the recorded ride. A small preloaded
# library writes the time of every SDL_RenderPresent; gaps are taken between those.
#
# Usage: bench/window_stalls.sh [--build DIR] [--levels "1 12 20"] [--runs 3]
#                               [--sizes "1280x720 1920x1080"] [--seconds 7] [--shots DIR]
#   --shots DIR   keep a picture of the screen at the end of each race there (ImageMagick's import)
# Needs Xvfb, xdotool, python3 and a C compiler.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
build="${FROSTWHEEL_BUILD_DIR:-$here/build}"
levels="1 12 20"
runs=3
sizes="1280x720 1920x1080"
seconds=7
shots=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --levels) levels="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --sizes) sizes="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --shots) shots="$2"; mkdir -p "$shots"; shift 2 ;;
    -h|--help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "window_stalls.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
done
for tool in Xvfb xdotool python3 cc; do
  command -v "$tool" > /dev/null || { echo "window_stalls.sh: $tool is missing" >&2; exit 2; }
done
for program in frostwheel frostwheel-sim; do
  [ -x "$build/$program" ] || { echo "window_stalls.sh: no $program in $build" >&2; exit 2; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/window-stalls.XXXXXX")"
xvfb_pid=""
game_pid=""
feed_pid=""
cleanup() {
  for pid in "$game_pid" "$feed_pid" "$xvfb_pid"; do
    if [ -n "$pid" ]; then kill "$pid" 2> /dev/null || true; wait "$pid" 2> /dev/null || true; fi
  done
  rm -rf "$work"
}
trap cleanup EXIT

# Appends the CLOCK_MONOTONIC time (ns) of every presented frame to $PRESENT_LOG.
cat > "$work/presents.c" << 'EOF'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>
static int fd = -1;
__attribute__((constructor)) static void start(void) {
    const char* f = getenv("PRESENT_LOG");
    if (f) fd = open(f, O_WRONLY | O_CREAT | O_APPEND, 0600);
}
void SDL_RenderPresent(void* renderer) {
    static void (*real)(void*);
    if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    real(renderer);
    if (fd >= 0) {
        struct timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        char line[32];
        int n = snprintf(line, sizeof line, "%lld\n", (long long)t.tv_sec * 1000000000LL + t.tv_nsec);
        if (write(fd, line, (size_t)n) < 0) {}
    }
}
EOF
cc -shared -fPIC -O2 -o "$work/presents.so" "$work/presents.c" -ldl

# The progress folder every run starts from: each level's recorded ride won (its best and its
# ghost), every level open.
seed="$work/seed/frostwheel"
mkdir -p "$seed"
for level in $levels; do
  "$build/frostwheel-sim" --data "$seed" "$here/tests/replays/level$level.sim" > /dev/null
done
cat > "$seed/FrostwheelProgress.xml" << 'EOF'
<?xml version="1.0"?>
<record name="FrostwheelProgress">
  <value key="currentLevel" type="number">1</value>
  <value key="difficultyMod" type="number">0</value>
  <value key="done" type="boolean">false</value>
  <value key="selectableLevel" type="number">20</value>
  <value key="soundOn" type="boolean">true</value>
</record>
EOF

# The server runs until its standard input closes: a pipe this script holds open until it ends.
mkfifo "$work/feed.in"
exec 3<> "$work/feed.in"
python3 -u "$here/tests/support/feed_server.py" "$here/assets/promo" > "$work/feed.out" <&3 &
feed_pid=$!
for _ in $(seq 50); do grep -q '^PORT' "$work/feed.out" 2> /dev/null && break; sleep 0.1; done
feed="http://127.0.0.1:$(awk '/^PORT/ { print $2 }' "$work/feed.out")"

monotonic() { python3 -c 'import time; print(time.monotonic_ns())'; }

# Design-stage point (700 x 525, shown whole) to screen pixels at $width x $height.
at() {
  python3 -c "s = min($width / 700, $height / 525)
print(round(($width - 700 * s) / 2 + $1 * s), round(($height - 525 * s) / 2 + $2 * s))"
}
tap() { xdotool mousemove $(at "$1" "$2") click 1; sleep 1; }
# The level select's tile of level N: five to a row.
level_tile() { python3 -c "n = $1 - 1
print(159 + 94.8 * (n % 5), 143.6 + 80.2 * (n // 5))"; }

# How long a race of level N lasts with the throttle held from its start until it is decided (a
# fall or the finish), from the headless runner: the window rides the same physics, so its ride
# is measured up to a little before that, never into the countdown to the results.
decided_after() {
  local script="$work/decide.sim"
  { echo "tick 210"; echo "settle"; echo "tick 1"; echo "start $1"; echo "key down Up"
    for _ in $(seq 60); do echo "tick 10"; echo "dump"; done; } > "$script"
  "$build/frostwheel-sim" --data "$work/decide" --feed "$feed" "$script" | python3 -c '
import json, sys
decided = [n for n, line in enumerate(sys.stdin, 1) if json.loads(line).get("gameOver") or json.loads(line).get("levelPass")]
print(decided[0] * 10 / 30 if decided else 20)'
}

# Rides one race: marks its start, starts it with the click given, holds the throttle for
# $seconds or until a little before the race is decided.
ride() {
  local label="$1" level="$2"
  shift 2
  local length
  length="$(python3 -c "print(max(1.0, min($seconds, ${decided[$level]} - 0.5)))")"
  echo "$label $(monotonic)" >> "$marks"
  xdotool mousemove $(at "$1" "$2") click 1
  xdotool keydown Up
  sleep "$length"
  if [ -n "$shots" ]; then import -window root "$shots/$(echo "$label" | tr ' ' '_').png" 2> /dev/null || true; fi
  echo "end $(monotonic)" >> "$marks"
  xdotool keyup Up
}

declare -A decided
rm -rf "$work/decide"; mkdir -p "$work/decide"
for level in $levels; do decided[$level]="$(decided_after "$level")"; done

display_number=90
while [ -e "/tmp/.X11-unix/X$display_number" ] || [ -e "/tmp/.X$display_number-lock" ]; do
  display_number=$((display_number + 1))
done
export DISPLAY=":$display_number" SDL_AUDIODRIVER=dummy
marks="$work/marks"
presents="$work/presents"
: > "$marks"
: > "$presents"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for size in $sizes; do
  width="${size%x*}"
  height="${size#*x}"
  Xvfb "$DISPLAY" -screen 0 "${size}x24" -nolisten tcp > /dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do xdotool getdisplaygeometry > /dev/null 2>&1 && break; sleep 0.1; done
  for level in $levels; do
    for run in $(seq "$runs"); do
      rm -rf "$work/data"
      mkdir -p "$work/data"
      cp -R "$seed" "$work/data/"
      XDG_DATA_HOME="$work/data" PRESENT_LOG="$presents" LD_PRELOAD="$work/presents.so" \
        "$build/frostwheel" --feed "$feed" --record-links > "$work/game.log" 2>&1 &
      game_pid=$!
      window="$(timeout 20 xdotool search --sync --onlyvisible --pid "$game_pid" | head -n 1)"
      xdotool windowfocus "$window" 2> /dev/null || true
      sleep 1
      xdotool key F11
      sleep 8          # the splash
      tap 392 334      # title: PLAY
      tap 350 478      # how to ride: PLAY
      ride "$size level$level run$run first" "$level" $(level_tile "$level")
      ride "$size level$level run$run again" "$level" 608 32   # the HUD's restart, the race still on
      kill "$game_pid" 2> /dev/null || true
      wait "$game_pid" 2> /dev/null || true
      game_pid=""
    done
  done
  kill "$xvfb_pid" 2> /dev/null || true
  wait "$xvfb_pid" 2> /dev/null || true
  xvfb_pid=""
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

# Within a race's first 1.5 s the longest gap is the race being built; the frame that ends it is
# the race's first, and every gap after it up to the race's end is riding.
python3 - "$marks" "$presents" << 'EOF'
import sys
marks = [line.split() for line in open(sys.argv[1])]
presents = sorted(int(line) for line in open(sys.argv[2]) if line.strip())
print(f"{'race':40} {'frames':>6} {'worst_ms':>9} {'over_33ms':>9} {'start_ms':>9}")
worst_all = 0
for i in range(0, len(marks) - 1, 2):
    label, begin, end = " ".join(marks[i][:-1]), int(marks[i][-1]), int(marks[i + 1][-1])
    times = [begin] + [t for t in presents if begin < t <= end]
    if len(times) < 3:
        print(f"{label:40} no frames")
        continue
    gaps = [(times[k] - times[k - 1]) / 1e6 for k in range(1, len(times))]
    early = [k for k in range(len(gaps)) if times[k + 1] - begin <= 1.5e9] or [0]
    first = max(early, key=lambda k: gaps[k])
    riding = gaps[first + 1:]
    worst = max(riding, default=0)
    worst_all = max(worst_all, worst)
    print(f"{label:40} {len(riding):6d} {worst:9.1f} {sum(g > 33 for g in riding):9d} {gaps[first]:9.1f}")
print(f"worst gap while riding: {worst_all:.1f} ms")
EOF
