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
SIZES = ('720', '1080')
def medians(path):
    """Median per (frame, size): the game's plain and ghost frames apart, the reference's one."""
    found = {}
    for b in json.load(open(path))['benchmarks']:
        if b.get('aggregate_name') != 'median':
            continue
        name = b['run_name']
        size = '720' if ('720' in name and '1080' not in name) else '1080'
        kind = 'ghost' if 'WithGhost' in name else 'plain'
        found[kind, size] = b['real_time'] if b['time_unit'] == 'ms' else b['real_time'] / 1e6
    return found
game, ref = {}, {}
print('round   game 720p  ghost 720p   ref 720p   game 1080p  ghost 1080p   ref 1080p   (medians, ms)')
for i in range(1, rounds + 1):
    g, r = medians(f'{out}/game.{i}.json'), medians(f'{out}/reference.{i}.json')
    for key, v in g.items():
        game.setdefault(key, []).append(v)
    for key, v in r.items():
        ref.setdefault(key, []).append(v)
    print(f'{i:5d} ' + ' '.join(f'{g[("plain", s)]:11.2f} {g[("ghost", s)]:11.2f} {r[("plain", s)]:10.2f}' for s in SIZES))
for s, label in (('720', '1280x720'), ('1080', '1920x1080')):
    rm = statistics.median(ref['plain', s])
    for kind, what in (('plain', 'game'), ('ghost', 'with ghost')):
        gm = statistics.median(game[kind, s])
        print(f'{label:10s} {what:10s} {gm:6.2f} ms  reference {rm:6.2f} ms  ratio {gm / rm:4.2f}')
PY
