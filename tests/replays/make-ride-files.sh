#!/usr/bin/env bash
# Rides every recorded ride script again and keeps its ride as a ride file beside it
# (levelN.sim -> levelN.fwr). Run it after recording a ride again; ReplayTest holds the two to
# each other.
#   tests/replays/make-ride-files.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build}"
work="$(mktemp -d)"
trap 'exec 3>&-; rm -rf "$work"' EXIT
# The levels past the free ones start only online: the house feed is served from loopback.
mkfifo "$work/hold"
python3 "$here/../support/feed_server.py" "$here/../../assets/promo" < "$work/hold" > "$work/port" &
exec 3> "$work/hold"
for _ in $(seq 50); do grep -q PORT "$work/port" && break; sleep 0.1; done
port="$(awk '/PORT/ {print $2}' "$work/port")"
for script in "$here"/*.sim; do
    name="$(basename "$script" .sim)"
    { grep -v '^dump' "$script"; echo "save-ride $here/$name.fwr"; } > "$work/$name.sim"
    "$build/frostwheel-sim" --data "$work/data-$name" --feed "http://127.0.0.1:$port" "$work/$name.sim" > /dev/null
    echo "$name.fwr"
done
