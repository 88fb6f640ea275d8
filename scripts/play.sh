#!/usr/bin/env bash
# Builds Frostwheel and starts it in a window, with the house promotion feed (assets/promo)
# served on 127.0.0.1 for as long as the game runs. Arguments are passed on to the game.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${FROSTWHEEL_BUILD_DIR:-$here/build}"
"$here/scripts/setup.sh"
# An up-to-date build says nothing; a failing one is shown whole.
build_log="$(mktemp "${TMPDIR:-/tmp}/frostwheel-build.XXXXXX")"
[ -x "$build/frostwheel" ] || echo "play.sh: building Frostwheel (the first build takes a few minutes)" >&2
if ! "$here/scripts/build.sh" > "$build_log" 2>&1; then
  cat "$build_log" >&2
  rm -f "$build_log"
  echo "play.sh: the build failed (above)" >&2
  exit 1
fi
rm -f "$build_log"

if ! command -v python3 > /dev/null 2>&1; then
  echo "play.sh: python3 is missing, so the promotion feed is not served; the game runs offline." >&2
  exec "$build/frostwheel" "$@"
fi

feed_dir=""
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2> /dev/null || true
    wait "$server_pid" 2> /dev/null || true
  fi
  if [ -n "$feed_dir" ]; then rm -rf "$feed_dir"; fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The served copy: the feed and its pictures (not the picture sources).
feed_dir="$(mktemp -d "${TMPDIR:-/tmp}/frostwheel-feed.XXXXXX")"
cp -R "$here/assets/promo/reclm" "$here/assets/promo/pictures" "$feed_dir/"

free_port() {
  python3 -c 'import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])
s.close()'
}

answers() {
  if command -v curl > /dev/null 2>&1; then
    curl -sf -o /dev/null --max-time 1 "$1"
  else
    python3 -c 'import sys, urllib.request; urllib.request.urlopen(sys.argv[1], timeout=1).read()' "$1" 2> /dev/null
  fi
}

# Asks Python for a free port (8471 if it cannot say), starts the server there and waits up to
# about 5 s for it to answer; a port taken in the meantime makes the server quit, and the next
# try takes another port.
port=""
for try in 1 2 3 4 5; do
  candidate="$(free_port 2> /dev/null || echo $((8470 + try)))"
  # The address goes into the served copy's feed before the server starts.
  rm -rf "$feed_dir/reclm"
  cp -R "$here/assets/promo/reclm" "$feed_dir/"
  find "$feed_dir/reclm" -name '*.xml' -exec sed -i "s#{{BASE}}#http://127.0.0.1:$candidate#g" {} +
  python3 -m http.server --bind 127.0.0.1 "$candidate" --directory "$feed_dir" > /dev/null 2>&1 &
  server_pid=$!
  for _ in $(seq 1 50); do
    if answers "http://127.0.0.1:$candidate/reclm/mobilegames.xml"; then
      port="$candidate"
      break 2
    fi
    kill -0 "$server_pid" 2> /dev/null || break
    sleep 0.1
  done
  kill "$server_pid" 2> /dev/null || true
  wait "$server_pid" 2> /dev/null || true
  server_pid=""
done

if [ -z "$port" ]; then
  echo "play.sh: the promotion feed server did not start; the game runs offline." >&2
  status=0
  "$build/frostwheel" "$@" || status=$?
  exit "$status"
fi

status=0
"$build/frostwheel" --feed "http://127.0.0.1:$port" "$@" || status=$?
exit "$status"
