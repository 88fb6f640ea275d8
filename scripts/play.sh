#!/usr/bin/env bash
# Builds Frostwheel and starts it in a window, with the game's own records server
# (frostwheel-server) on 127.0.0.1 for as long as the game runs: it serves the house promotion
# feed (assets/promo) and the online records, kept in the user's data folder
# ($XDG_DATA_HOME/frostwheel-server). Arguments are passed on to the game.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${FROSTWHEEL_BUILD_DIR:-$here/build}"
"$here/scripts/setup.sh"
# An up-to-date build says nothing; a failing one is shown whole. The build makes the server too.
build_log="$(mktemp "${TMPDIR:-/tmp}/frostwheel-build.XXXXXX")"
[ -x "$build/frostwheel" ] || echo "play.sh: building Frostwheel (the first build takes a few minutes)" >&2
if ! "$here/scripts/build.sh" > "$build_log" 2>&1; then
  cat "$build_log" >&2
  rm -f "$build_log"
  echo "play.sh: the build failed (above)" >&2
  exit 1
fi
rm -f "$build_log"

server="$build/server/frostwheel-server"
server_pid=""
server_out=""
cleanup() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2> /dev/null || true
    wait "$server_pid" 2> /dev/null || true
  fi
  if [ -n "$server_out" ]; then rm -f "$server_out"; fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The server takes a free port itself and prints it once it accepts; it is given about 10 s.
port=""
if [ -x "$server" ]; then
  server_out="$(mktemp "${TMPDIR:-/tmp}/frostwheel-server.XXXXXX")"
  "$server" --port 0 --quiet > "$server_out" &
  server_pid=$!
  for _ in $(seq 1 100); do
    port="$(sed -n 's#^frostwheel-server: listening on http://127\.0\.0\.1:\([0-9]*\)$#\1#p' "$server_out")"
    [ -n "$port" ] && break
    kill -0 "$server_pid" 2> /dev/null || break
    sleep 0.1
  done
fi

if [ -z "$port" ]; then
  echo "play.sh: the records server did not start; the game runs offline." >&2
  status=0
  "$build/frostwheel" "$@" || status=$?
  exit "$status"
fi

status=0
"$build/frostwheel" --feed "http://127.0.0.1:$port" "$@" || status=$?
exit "$status"
