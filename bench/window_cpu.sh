#!/usr/bin/env bash
# How much of a core and how much memory the window build uses on its still screens and while
# riding, under a virtual X server (Xvfb, so Mesa's CPU OpenGL draws every frame). Each screen is
# measured in a fresh game, driven there with xdotool: CPU from /proc/PID/stat over the measured
# time (all threads), peak resident memory (VmHWM) from /proc/PID/status at its end, and the
# frames presented per second (counted by a small preloaded library when a C compiler is there).
# With --xmoto, X-Moto's menu and its first level with the throttle held are measured the same
# way on the same screen, one after the other, for comparison.
#
# Usage: bench/window_cpu.sh [--binary PATH] [--seconds N] [--screens "title select ..."]
#                            [--xmoto] [--feed] [--size WxH] [--from-start] [--shots DIR]
#   --binary PATH   the window build (default build/frostwheel)
#   --seconds N     measured time per screen (default 20; rides are shorter, see below)
#   --screens LIST  of title, select, pause, exit, ride (default all of them)
#   --xmoto         also measure X-Moto (the xmoto package): its menu and its first level
#   --feed          serve the house feed (assets/promo) on 127.0.0.1 to the game, as its launcher does
#   --size WxH      the virtual screen (default 1280x720, the window's own size); at another size
#                   the game is switched to full screen (F11) and X-Moto runs at that resolution
#   --from-start    a ride is measured from the click that starts it, the race's start included,
#                   for 15 s (level 1 ends at about 16 s), X-Moto's for its whole 6 s
#   --shots DIR     keep a picture of the X screen at the end of each measurement there
# Needs Xvfb, xdotool and, for --shots, ImageMagick's import.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
binary="$here/build/frostwheel"
seconds=20
screens="title select pause exit ride"
xmoto=0
feed=0
size=1280x720
from_start=0
shots=""
while [ $# -gt 0 ]; do
  case "$1" in
    --binary) binary="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --screens) screens="$2"; shift 2 ;;
    --xmoto) xmoto=1; shift ;;
    --feed) feed=1; shift ;;
    --size) size="$2"; shift 2 ;;
    --from-start) from_start=1; shift ;;
    --shots) shots="$2"; mkdir -p "$shots"; shift 2 ;;
    -h|--help) sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "window_cpu.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
done
for tool in Xvfb xdotool; do
  command -v "$tool" > /dev/null || { echo "window_cpu.sh: $tool is missing" >&2; exit 2; }
done
[ -x "$binary" ] || { echo "window_cpu.sh: no window build at $binary" >&2; exit 2; }

# The game's window is 1280x720 and sits at the virtual screen's origin; on a larger screen it
# is switched to full screen. The points below are the buttons' centres on the 700x525 design
# stage, shown whole in the middle of the screen.
width="${size%x*}"
height="${size#*x}"
at() {
  awk -v w="$width" -v h="$height" -v x="$1" -v y="$2" 'BEGIN {
    s = w / 700 < h / 525 ? w / 700 : h / 525
    printf "%d %d\n", (w - 700 * s) / 2 + x * s + 0.5, (h - 525 * s) / 2 + y * s + 0.5 }'
}
TITLE_PLAY="$(at 392 334)"
INSTRUCTIONS_PLAY="$(at 350 478)"
SELECT_PLAY="$(at 468 472)"
HUD_PAUSE="$(at 665.6 34)"
SPLASH_S=9     # the splash runs for seven seconds
# With the throttle held Frostwheel's level 1 ends after about seventeen seconds and X-Moto's
# first level about seven seconds after its throttle is first pressed: rides are measured for at
# most twelve and six seconds, so that neither game's results screen dilutes them.
RIDE_MAX_S=12
XMOTO_RIDE_MAX_S=6

work="$(mktemp -d "${TMPDIR:-/tmp}/window-cpu.XXXXXX")"
xvfb_pid=""
app_pid=""
feed_pid=""
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2> /dev/null || true; wait "$app_pid" 2> /dev/null || true; fi
  if [ -n "$feed_pid" ]; then kill "$feed_pid" 2> /dev/null || true; wait "$feed_pid" 2> /dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2> /dev/null || true; wait "$xvfb_pid" 2> /dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

display_number=90
while [ -e "/tmp/.X11-unix/X$display_number" ] || [ -e "/tmp/.X$display_number-lock" ]; do
  display_number=$((display_number + 1))
done
export DISPLAY=":$display_number"
Xvfb "$DISPLAY" -screen 0 "${width}x${height}x24" -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
  xdotool getdisplaygeometry > /dev/null 2>&1 && break
  sleep 0.1
done
export SDL_AUDIODRIVER=dummy

# Counts the frames a program presents (SDL 2's renderer or OpenGL window, SDL 1.2's OpenGL
# window); on SIGUSR1 it writes the count so far into $FRAME_COUNT_FILE.
counter=""
if command -v cc > /dev/null; then
  cat > "$work/count.c" << 'EOF'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
static volatile unsigned long presented;
static char file[4096];
static void report(int sig) {
    char digits[24];
    int n = sizeof digits;
    unsigned long v = presented;
    (void)sig;
    do { digits[--n] = (char)('0' + v % 10); v /= 10; } while (v && n > 0);
    int fd = open(file, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return;
    if (write(fd, digits + n, sizeof digits - n) < 0) {}
    close(fd);
}
__attribute__((constructor)) static void start(void) {
    const char* f = getenv("FRAME_COUNT_FILE");
    if (!f || strlen(f) >= sizeof file) return;
    strcpy(file, f);
    signal(SIGUSR1, report);
}
void SDL_RenderPresent(void* renderer) {
    static void (*real)(void*);
    if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    ++presented;
    real(renderer);
}
void SDL_GL_SwapWindow(void* window) {
    static void (*real)(void*);
    if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    ++presented;
    real(window);
}
void SDL_GL_SwapBuffers(void) {  /* SDL 1.2's, which X-Moto uses */
    static void (*real)(void);
    if (!real) real = (void (*)(void))dlsym(RTLD_NEXT, "SDL_GL_SwapBuffers");
    ++presented;
    real();
}
EOF
  if cc -shared -fPIC -O2 -o "$work/count.so" "$work/count.c" -ldl 2> "$work/count.log"; then
    counter="$work/count.so"
  fi
fi
export FRAME_COUNT_FILE="$work/frames"
# Becomes the program, with the frame counter preloaded when there is one: started with `&`, so
# that $! is the program's own id.
preload() {
  if [ -n "$counter" ]; then LD_PRELOAD="$counter${LD_PRELOAD:+:$LD_PRELOAD}" exec "$@"; else exec "$@"; fi
}
frames_so_far() {
  [ -n "$counter" ] || return 0  # without the counter's handler the signal would end the program
  rm -f "$FRAME_COUNT_FILE"
  kill -USR1 "$app_pid" 2> /dev/null || return 0
  for _ in $(seq 20); do
    [ -s "$FRAME_COUNT_FILE" ] && break
    sleep 0.05
  done
  cat "$FRAME_COUNT_FILE" 2> /dev/null || true
}

ticks_per_second="$(getconf CLK_TCK)"
cpu_ticks() {  # user + system time of the whole process, in clock ticks
  # The name in parentheses may hold spaces: count the fields after its closing parenthesis.
  sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}
peak_kib() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }

results=()
# Measures the running program $app_pid for $1 seconds and adds a row named $2.
measure() {
  local seconds="$1" name="$2" t0 c0 t1 c1 f0 f1 cpu mem fps="-"
  f0="$(frames_so_far)"
  t0="$(date +%s.%N)"
  c0="$(cpu_ticks "$app_pid")"
  sleep "$seconds"
  if ! kill -0 "$app_pid" 2> /dev/null; then
    results+=("$(printf '%-46s %10s %10s %10s' "$name" "exited" "-" "-")")
    return
  fi
  c1="$(cpu_ticks "$app_pid")"
  t1="$(date +%s.%N)"
  f1="$(frames_so_far)"
  mem="$(peak_kib "$app_pid")"
  if [ -n "$f0" ] && [ -n "$f1" ]; then
    fps="$(awk -v n="$((f1 - f0))" -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", n / (b - a) }')"
  fi
  if [ -n "$shots" ] && command -v import > /dev/null; then
    import -window root "$shots/$(echo "$name" | tr -c 'A-Za-z0-9\n' '_').png" 2> /dev/null || true
  fi
  cpu="$(awk -v c="$((c1 - c0))" -v hz="$ticks_per_second" -v a="$t0" -v b="$t1" \
    'BEGIN { printf "%.1f", 100 * c / hz / (b - a) }')"
  results+=("$(printf '%-46s %10s %10.1f %10s' "$name" "$cpu" "$(awk -v k="$mem" 'BEGIN { print k / 1024 }')" "$fps")")
}

stop_app() {
  kill "$app_pid" 2> /dev/null || true
  wait "$app_pid" 2> /dev/null || true
  app_pid=""
}

window=""
click() {  # click X Y on the screen
  xdotool mousemove "$1" "$2" click 1
  sleep 1
}

feed_args=()
if [ "$feed" = 1 ]; then
  # The server runs until its standard input closes: a pipe this script holds open until it ends.
  mkfifo "$work/feed.in"
  exec 3<> "$work/feed.in"
  python3 -u "$here/tests/support/feed_server.py" "$here/assets/promo" > "$work/feed.out" <&3 &
  feed_pid=$!
  for _ in $(seq 50); do grep -q '^PORT' "$work/feed.out" 2> /dev/null && break; sleep 0.1; done
  feed_args=(--feed "http://127.0.0.1:$(awk '/^PORT/ { print $2 }' "$work/feed.out")")
fi

# Starts a fresh game with its own progress folder and waits for its window.
start_game() {
  local data="$work/data-$1"
  mkdir -p "$data"
  XDG_DATA_HOME="$data" preload "$binary" --record-links "${feed_args[@]}" > "$work/game-$1.log" 2>&1 &
  app_pid=$!
  window="$(timeout 20 xdotool search --sync --onlyvisible --pid "$app_pid" | head -n 1)"
  xdotool windowfocus "$window" 2> /dev/null || true
  if [ "$size" != 1280x720 ]; then
    sleep 0.5
    xdotool key F11
  fi
}

# From the title through the instructions to the level select, then into level 1.
to_title() { sleep "$SPLASH_S"; }
to_select() { to_title; click $TITLE_PLAY; click $INSTRUCTIONS_PLAY; }
to_race() { to_select; click $SELECT_PLAY; sleep 2; }

ride_seconds=$((seconds < RIDE_MAX_S ? seconds : RIDE_MAX_S))
for screen in $screens; do
  start_game "$screen"
  case "$screen" in
    title) to_title; measure "$seconds" "frostwheel: title" ;;
    select) to_select; measure "$seconds" "frostwheel: level select" ;;
    pause) to_race; click $HUD_PAUSE; measure "$seconds" "frostwheel: pause over a race" ;;
    exit) to_race; xdotool key Escape; sleep 1; measure "$seconds" "frostwheel: exit popup over a race" ;;
    ride)
      if [ "$from_start" = 1 ]; then
        to_select
        xdotool mousemove $SELECT_PLAY click 1
        xdotool keydown Up
        measure 15 "frostwheel: level 1 from its start, throttle held"
      else
        to_race
        xdotool keydown Up
        measure "$ride_seconds" "frostwheel: riding level 1, throttle held"
      fi
      xdotool keyup Up
      ;;
    *) echo "window_cpu.sh: unknown screen '$screen'" >&2; stop_app; exit 2 ;;
  esac
  stop_app
done

if [ "$xmoto" = 1 ]; then
  xmoto_bin="$(command -v xmoto || echo /usr/games/xmoto)"
  if [ ! -x "$xmoto_bin" ]; then
    echo "window_cpu.sh: xmoto is not installed (apt-get install xmoto)" >&2
  else
    # A home of its own, its level database built before anything is measured.
    xhome="$work/xmoto-home"
    mkdir -p "$xhome"
    HOME="$xhome" "$xmoto_bin" --listlevels > /dev/null 2>&1 || true
    xmoto_run() {  # xmoto_run SECONDS_TO_SETTLE [ARGUMENTS]
      local settle="$1"
      shift
      HOME="$xhome" preload "$xmoto_bin" --resolution "${width}x${height}" --windowed --nosound --nowww \
        --profile bench "$@" > "$work/xmoto.log" 2>&1 &
      app_pid=$!
      window="$(timeout 30 xdotool search --sync --onlyvisible --pid "$app_pid" | head -n 1 || true)"
      if [ -n "$window" ]; then xdotool windowfocus "$window" 2> /dev/null || true; fi
      sleep "$settle"
    }
    # Its menu (its first start's note answered), then its first level (tut1) played at once, in
    # a window of the same size.
    xmoto_run 10
    xdotool key Return
    sleep 1
    measure "$seconds" "xmoto: menu"
    stop_app
    # Its level starts about three seconds after its window shows.
    xmoto_run 5 --level tut1
    xdotool keydown Up
    measure "$((seconds < XMOTO_RIDE_MAX_S ? seconds : XMOTO_RIDE_MAX_S))" "xmoto: riding its first level, throttle held"
    xdotool keyup Up
    stop_app
  fi
fi

printf '%-46s %10s %10s %10s\n' "screen" "CPU %core" "VmHWM MB" "frames/s"
printf '%s\n' "${results[@]}"
