#!/usr/bin/env bash
# Builds the page if needed and serves it on this machine for a browser to play,
# http://127.0.0.1:PORT/, from one frostwheel-server process: the page, the house promotion feed
# and the online records (kept in $XDG_DATA_HOME/frostwheel-server). Ctrl-C stops the server.
#   --all          serve on every interface, so a phone on the same network can play (the
#                  addresses to open are printed); without it only this machine can reach it
#   --port N       the port (default: a free one)
#   --no-build     serve build-web/web/ as it is (the server is still built if it is missing)
# The page itself is static files (build-web/web/): any web host can serve them; the feed
# (assets/promo/reclm, with {{BASE}} replaced by the site's address, and assets/promo/pictures)
# goes beside them as reclm/ and pictures/, and the records under /api/v1/ (docs/api.md).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${FROSTWHEEL_WEB_BUILD:-$here/build-web}"
native="${FROSTWHEEL_BUILD_DIR:-$here/build}"
bind=127.0.0.1
port=0
do_build=1
while (($#)); do
  case "$1" in
    --all) bind=0.0.0.0 ;;
    --port) port="${2:?--port takes a number}"; shift ;;
    --no-build) do_build=0 ;;
    -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "play-web.sh: unknown argument '$1' (see --help)" >&2; exit 2 ;;
  esac
  shift
done
if ((do_build)); then
  "$here/scripts/build-web.sh"
fi
[ -f "$build/web/index.html" ] || { echo "play-web.sh: no page in $build/web (run scripts/build-web.sh)" >&2; exit 1; }

# The server is a native program of the desktop build.
server="$native/server/frostwheel-server"
if ((do_build)) || [ ! -x "$server" ]; then
  [ -f "$native/CMakeCache.txt" ] || cmake -S "$here" -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
  cmake --build "$native" -j"$(nproc)" --target frostwheel-server > /dev/null
fi

server_pid=""
stop() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2> /dev/null || true
    wait "$server_pid" 2> /dev/null || true
    server_pid=""
  fi
}
trap stop EXIT
trap 'echo; echo "play-web.sh: stopped"; exit 130' INT
trap 'exit 143' TERM

# The server prints the port it took; this says where to open the page.
coproc SERVER { exec "$server" --listen "$bind" --port "$port" --page "$build/web" --quiet; }
server_pid=$SERVER_PID
line=""
read -r line <&"${SERVER[0]}" || true
actual="${line##*:}"
case "$line" in
  "frostwheel-server: listening on http://"*) ;;
  *) echo "play-web.sh: the server did not start" >&2; exit 1 ;;
esac
echo "play-web.sh: Frostwheel at http://127.0.0.1:$actual/ (Ctrl-C stops)"
if [ "$bind" = 0.0.0.0 ]; then
  # The address of the interface that leads out (no packet is sent).
  lan="$(ip -4 route get 192.0.2.1 2> /dev/null | sed -n 's/.* src \([0-9.]*\).*/\1/p')"
  [ -n "$lan" ] && echo "play-web.sh: on this network: http://$lan:$actual/"
fi
wait "$server_pid"
