#!/usr/bin/env bash
# Runs two builds of the game's benchmarks in turns (before, after, before, after, ...) and prints
# each benchmark's median over the rounds for both and the change: the way to show a change kept
# the speed, since the machine's own swings move both sides alike.
#
#   bench/compare.sh BEFORE_BENCH AFTER_BENCH [ROUNDS] [FILTER]   # defaults: 5, the steady ones
#   CPU=3 bench/compare.sh ...                                     # pinned to one core (taskset)
set -euo pipefail
before="$1"
after="$2"
rounds="${3:-5}"
filter="${4:-BM_(RaceTick|BarePhysicsStep|RaceStart|DrawRaceFrame|GhostShareOfFrame)}"
here="$(cd "$(dirname "$0")/.." && pwd)"
out="$(mktemp -d "${TMPDIR:-/tmp}/fw-compare.XXXXXX")"
trap 'rm -rf "$out"' EXIT
pin=()
if [ -n "${CPU:-}" ] && command -v taskset > /dev/null; then pin=(taskset -c "$CPU"); fi
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy FROSTWHEEL_ASSETS="${FROSTWHEEL_ASSETS:-$here/assets}"

for ((i = 1; i <= rounds; ++i)); do
  for side in before after; do
    nice "${pin[@]}" "${!side}" --benchmark_filter="$filter" --benchmark_out="$out/$side.$i.json" \
      --benchmark_out_format=json > /dev/null 2>> "$out/log"
  done
done

python3 - "$out" "$rounds" << 'PY'
import json, statistics, sys
out, rounds = sys.argv[1], int(sys.argv[2])
def times(side):
    found = {}
    for i in range(1, rounds + 1):
        for b in json.load(open(f"{out}/{side}.{i}.json"))["benchmarks"]:
            found.setdefault(b["name"], []).append((b["real_time"], b["time_unit"]))
    return found
before, after = times("before"), times("after")
print(f"{'benchmark':64} {'before':>12} {'after':>12} {'change':>8}")
for name, runs in before.items():
    if name not in after:
        continue
    unit = runs[0][1]
    b = statistics.median(t for t, _ in runs)
    a = statistics.median(t for t, _ in after[name])
    print(f"{name:64} {b:10.3f}{unit:>2} {a:10.3f}{unit:>2} {100 * (a - b) / b:+7.1f}%")
PY
