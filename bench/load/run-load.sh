#!/usr/bin/env bash
# run-load.sh [--db sqlite|postgresql] [--seconds 60] [--clients 200] [--players 300] [--build DIR]
#             [--only boards|rides | --paced]
#
# A bounded load run of the records server: a built frostwheel-server (nothing is built here; the
# build folder is --build, or $FROSTWHEEL_BUILD, or ./build) on a fresh database (a SQLite file,
# or a temporary PostgreSQL 15 cluster made by tests/server/with-postgres.sh), a few hundred
# players made through the API (each with one ride kept), then two wrk runs at once for the
# given time: half the clients read boards, half submit the recorded winning rides as those
# players (--only: all clients do the one kind, to tell what each costs alone). --paced: every
# client plays as a game does instead (frostwheel-loadclient: a ride, then its level's board,
# and every fourth time the records), so the reads come at the pace of the races. Prints one
# summary.
set -euo pipefail

HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
ONLY= DB=sqlite SECONDS_=60 CLIENTS=200 PLAYERS_N=300 BUILD=${FROSTWHEEL_BUILD:-$ROOT/build}
ARGS=("$@")
while [ $# -gt 0 ]; do
    case "$1" in
    --db) DB=${2:?}; shift 2 ;;
    --seconds) SECONDS_=${2:?}; shift 2 ;;
    --clients) CLIENTS=${2:?}; shift 2 ;;
    --players) PLAYERS_N=${2:?}; shift 2 ;;
    --build) BUILD=${2:?}; shift 2 ;;
    --only) ONLY=${2:?}; shift 2 ;;
    --paced) ONLY=paced; shift ;;
    -h | --help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run-load.sh: unknown argument '$1' (see --help)" >&2; exit 2 ;;
    esac
done
case "$ONLY" in "" | boards | rides | paced) ;; *) echo "run-load.sh: --only is boards or rides, not '$ONLY'" >&2; exit 2 ;; esac
case "$DB" in sqlite | postgresql) ;; *) echo "run-load.sh: --db is sqlite or postgresql, not '$DB'" >&2; exit 2 ;; esac
for n in "$SECONDS_" "$CLIENTS" "$PLAYERS_N"; do
    [[ "$n" =~ ^[1-9][0-9]*$ ]] || { echo "run-load.sh: '$n' is not a positive whole number" >&2; exit 2; }
done
[ "$CLIENTS" -ge 2 ] || { echo "run-load.sh: --clients is at least 2 (one a kind)" >&2; exit 2; }
SERVER="$BUILD/server/frostwheel-server"
[ -x "$SERVER" ] || { echo "run-load.sh: no $SERVER: build frostwheel-server in $BUILD first (or give --build)" >&2; exit 1; }
command -v wrk >/dev/null || { echo "run-load.sh: wrk is missing (apt-get install wrk)" >&2; exit 1; }

# PostgreSQL: the whole run again inside a cluster of its own, whose maintenance database it uses.
if [ "$DB" = postgresql ] && [ -z "${FW_LOAD_CLUSTER:-}" ]; then
    export FW_LOAD_CLUSTER=1
    exec bash "$ROOT/tests/server/with-postgres.sh" bash "$0" "${ARGS[@]}"
fi

WORK=$(mktemp -d /tmp/fwload.XXXXXX)
SERVER_PID=
cleanup() {
    local status=$?
    if [ -n "$SERVER_PID" ]; then
        kill "$SERVER_PID" 2>/dev/null || true
        wait "$SERVER_PID" 2>/dev/null || true
    fi
    rm -rf "$WORK"
    exit $status
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

DB_SETTING=sqlite
[ "$DB" = postgresql ] && DB_SETTING=$FROSTWHEEL_TEST_DB
CORES=$(nproc)
CHECKERS=$((CORES > 1 ? CORES - 1 : 1))
"$SERVER" --port 0 --quiet --data "$WORK/data" --db "$DB_SETTING" --no-rate-limits --threads 256 \
    >"$WORK/server.out" 2>"$WORK/server.err" &
SERVER_PID=$!
PORT=
for _ in $(seq 600); do
    PORT=$(sed -n 's|.*listening on http://127\.0\.0\.1:\([0-9]*\).*|\1|p' "$WORK/server.out")
    [ -n "$PORT" ] && break
    kill -0 "$SERVER_PID" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$PORT" ]; then
    cat "$WORK/server.err" >&2
    echo "run-load.sh: the server did not start" >&2
    exit 1
fi
URL="http://127.0.0.1:$PORT"

# The players, made through the API a few at a time, each with one ride kept (the recorded ride
# of a level in turn), so every board has riders from the start.
python3 - "$URL" "$PLAYERS_N" "$ROOT/tests/replays" >"$WORK/players" <<'PY'
import json, sys, urllib.request
from concurrent.futures import ThreadPoolExecutor

url, count, replays = sys.argv[1], int(sys.argv[2]), sys.argv[3]

def post(path, body, headers):
    with urllib.request.urlopen(urllib.request.Request(url + path, body, headers), timeout=30) as answer:
        return json.load(answer)

def make(n):
    made = post("/api/v1/players", json.dumps({"name": "Load%d" % n}).encode(), {"Content-Type": "application/json"})
    with open("%s/level%d.fwr" % (replays, n % 20 + 1), "rb") as ride:
        post("/api/v1/rides", ride.read(), {"Content-Type": "application/octet-stream",
                                            "Authorization": "Bearer %s.%s" % (made["id"], made["secret"])})
    return made["id"] + " " + made["secret"]

with ThreadPoolExecutor(16) as pool:
    for line in pool.map(make, range(count)):
        print(line)
PY

if [ "$ONLY" = paced ]; then
    # The clients stand in for players on other machines: they keep to the one core the checks
    # leave (the last), so what they take is not taken from the checkers.
    pin=()
    command -v taskset >/dev/null && [ "$CORES" -gt 1 ] && pin=(taskset -c "$((CORES - 1))")
    "${pin[@]}" "$BUILD/frostwheel-loadclient" "$URL" "$WORK/players" "$ROOT/tests/replays" "$CLIENTS" "$SECONDS_" \
        >"$WORK/paced"
    paced() { sed -n "s/^@$1 //p" "$WORK/paced"; }
    pms() { awk -v us="$(paced "$1")" 'BEGIN { printf "%.2f", us / 1000 }'; }
    cat <<SUMMARY
load run: $DB, ${SECONDS_} s, $CLIENTS clients each sending a ride, then reading its board (and every fourth time the records), $PLAYERS_N players
server: $CORES cores, $CHECKERS checkers, 256 HTTP threads, no rate limits; the clients on ${pin[*]:-every core}
submissions a second:   $(paced rides_per_s)
submission p50 / p99:   $(pms rides_p50_us) ms / $(pms rides_p99_us) ms
board reads a second:   $(paced boards_per_s)
board read p50 / p99:   $(pms boards_p50_us) ms / $(pms boards_p99_us) ms
records reads a second: $(paced records_per_s)
records p50 / p99:      $(pms records_p50_us) ms / $(pms records_p99_us) ms
non-2xx answers:        $(( $(paced rides_non2xx) + $(paced boards_non2xx) + $(paced records_non2xx) ))
failed requests:        $(( $(paced rides_errors) + $(paced boards_errors) + $(paced records_errors) ))
SUMMARY
    exit 0
fi

export LOAD_DIR="$HERE" PLAYERS="$WORK/players" REPLAYS="$ROOT/tests/replays" LEVELS=20
# Each kind's clients, and one wrk of each kind that has any.
declare -A CONNECTIONS=([boards]=$((CLIENTS / 2)) [rides]=$((CLIENTS - CLIENTS / 2)))
[ "$ONLY" = boards ] && CONNECTIONS=([boards]=$CLIENTS [rides]=0)
[ "$ONLY" = rides ] && CONNECTIONS=([boards]=0 [rides]=$CLIENTS)
declare -A WRK_PID=()
for kind in boards rides; do
    c=${CONNECTIONS[$kind]}
    if [ "$c" -eq 0 ]; then
        printf '@requests 0\n@seconds 1\n@non2xx 0\n@socket_errors 0\n@p50_us 0\n@p99_us 0\n' >"$WORK/$kind"
        continue
    fi
    wrk -t"$((c < 4 ? c : 4))" -c"$c" -d"${SECONDS_}s" --timeout 5s --latency -s "$HERE/$kind.lua" "$URL" \
        >"$WORK/$kind" 2>&1 &
    WRK_PID[$kind]=$!
done
for kind in "${!WRK_PID[@]}"; do
    wait "${WRK_PID[$kind]}" || { cat "$WORK/$kind" >&2; exit 1; }
done

figure() { sed -n "s/^@$2 //p" "$WORK/$1"; }
rate() { awk -v n="$(figure "$1" requests)" -v s="$(figure "$1" seconds)" 'BEGIN { printf "%.0f", n / s }'; }
ms() { awk -v us="$(figure "$1" "$2")" 'BEGIN { printf "%.2f", us / 1000 }'; }
kept=$(python3 -c 'import json,sys,urllib.request; print(json.load(urllib.request.urlopen(sys.argv[1] + "/api/v1/records"))["levels"][0]["riders"])' "$URL")

cat <<SUMMARY
load run: $DB, ${SECONDS_} s, $CLIENTS clients (${CONNECTIONS[boards]} reading boards, ${CONNECTIONS[rides]} submitting rides), $PLAYERS_N players
server: $CORES cores, $CHECKERS checkers, 256 HTTP threads, no rate limits
board reads a second:   $(rate boards)
board read p50 / p99:   $(ms boards p50_us) ms / $(ms boards p99_us) ms
submissions a second:   $(rate rides)
submission p50 / p99:   $(ms rides p50_us) ms / $(ms rides p99_us) ms
non-2xx answers:        $(($(figure boards non2xx) + $(figure rides non2xx))) (boards $(figure boards non2xx), rides $(figure rides non2xx))
socket errors:          $(($(figure boards socket_errors) + $(figure rides socket_errors))) (boards $(figure boards socket_errors), rides $(figure rides socket_errors))
riders on level 1 after: $kept
SUMMARY
if [ -s "$WORK/server.err" ]; then
    echo "the server's log, its last lines ($(wc -l <"$WORK/server.err") in all):"
    tail -n 5 "$WORK/server.err" | sed 's/^/  /'
fi
