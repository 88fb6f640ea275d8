#!/bin/sh
# Builds frostwheel-ridesearch (and frostwheel-sim beside it) in a build folder.
#   tools/ridesearch/build.sh [BUILD_DIR] [extra cmake arguments...]
set -e
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build_dir=${1:-$source_dir/build-ridesearch}
[ $# -gt 0 ] && shift
cmake -S "$source_dir" -B "$build_dir" -DFROSTWHEEL_BUILD_BENCH=OFF "$@"
cmake --build "$build_dir" -j"$(nproc)" --target frostwheel-ridesearch frostwheel-sim
