#!/usr/bin/env bash
# Runs the game's race frame and the synthetic reference frame alternately, ROUNDS times each
# (game, reference, game, reference, ...), and prints every round's medians, the medians over
# the rounds and their ratio at 1280x720 and 1920x1080.
#
#   bench/run_pair.sh [BUILD_DIR] [ROUNDS]        # defaults: build, 5
#   CPU=3 bench/run_pair.sh                       # pinned to one core (taskset)
set -euo pipefail
build="${1:-build}"
rounds="${2:-5}"
out="$(mktemp -d "${TMPDIR:-/tmp}/fw-pair.XXXXXX")"
trap 'rm -rf "$out"' EXIT
pin=()
if [ -n "${CPU:-}" ] && command -v taskset > /dev/null; then pin=(taskset -c "$CPU"); fi
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

for ((i = 1; i <= rounds; ++i)); do
  nice "${pin[@]}" "$build/frostwheel_bench" --benchmark_filter='BM_DrawRaceFrame' --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_out="$out/game.$i.json" --benchmark_out_format=json > /dev/null 2>> "$out/log"
  nice "${pin[@]}" "$build/frostwheel_bench_reference" --benchmark_filter='BM_Frame/' \
    --benchmark_report_aggregates_only=true --benchmark_out="$out/reference.$i.json" --benchmark_out_format=json > /dev/null 2>> "$out/log"
done

python3 - "$out" "$rounds" << 'PY'
import json, statistics, sys
out, rounds = sys.argv[1], int(sys.argv[2])
def medians(path):
    found = {}
    for b in json.load(open(path))['benchmarks']:
        if b.get('aggregate_name') != 'median':
            continue
        name = b['run_name']
        size = '720' if ('720' in name and '1080' not in name) else '1080'
        found[size] = b['real_time'] if b['time_unit'] == 'ms' else b['real_time'] / 1e6
    return found
game = {'720': [], '1080': []}
ref = {'720': [], '1080': []}
print('round   game 720p   ref 720p   game 1080p   ref 1080p   (medians, ms)')
for i in range(1, rounds + 1):
    g, r = medians(f'{out}/game.{i}.json'), medians(f'{out}/reference.{i}.json')
    for s in game:
        game[s].append(g[s]); ref[s].append(r[s])
    print(f'{i:5d} {g["720"]:11.2f} {r["720"]:10.2f} {g["1080"]:12.2f} {r["1080"]:11.2f}')
for s, label in (('720', '1280x720'), ('1080', '1920x1080')):
    gm, rm = statistics.median(game[s]), statistics.median(ref[s])
    print(f'{label:10s} game {gm:6.2f} ms  reference {rm:6.2f} ms  ratio {gm / rm:4.2f}')
PY
