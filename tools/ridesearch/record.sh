#!/bin/sh
# Records finishing rides into tests/replays: one search per level, its summary line appended
# to BUILD_DIR/ridesearch.log. Levels default to 1..20; a level whose search fails keeps its old
# script.
#   tools/ridesearch/record.sh BUILD_DIR [LEVEL...] -- [frostwheel-ridesearch options...]
set -u
here=$(cd "$(dirname "$0")" && pwd)
replays=$(cd "$here/../.." && pwd)/tests/replays
build_dir=$1
shift
levels=""
while [ $# -gt 0 ] && [ "$1" != "--" ]; do levels="$levels $1"; shift; done
[ $# -gt 0 ] && shift
[ -n "$levels" ] || levels=$(seq 1 20)
mkdir -p "$replays"
for n in $levels; do
  if "$build_dir/frostwheel-ridesearch" --level "$n" --out "$replays/level$n.sim.new" "$@" >>"$build_dir/ridesearch.log"; then
    mv "$replays/level$n.sim.new" "$replays/level$n.sim"
  else
    rm -f "$replays/level$n.sim.new"
  fi
  tail -1 "$build_dir/ridesearch.log"
done
