#!/bin/sh
# Builds the libFuzzer targets of the settings-file and list-file readers with
# clang++ in a build folder of their own and runs each for the given number of
# seconds. Stops with a non-zero status at the first finding; the input that
# caused it is left in the build folder as fuzz-crash-*.
# Usage: fuzz/run.sh [seconds per target, default 60] [build folder, default build-fuzz]
set -eu

seconds=${1:-60}
source=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$source/build-fuzz}

cmake -S "$source" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DTOLVU_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target fuzz_inifile fuzz_listfile -j "$(nproc)"

# The targets write a file for every input: a folder in memory keeps that fast.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi

for name in inifile listfile; do
    # New findings grow a corpus in the build folder; the checked-in seeds are only read.
    corpus="$build/fuzz-corpus/$name"
    mkdir -p "$corpus"
    "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=4096 \
        -print_final_stats=1 -dict="$source/fuzz/$name.dict" \
        -artifact_prefix="$build/fuzz-" "$corpus" "$source/fuzz/corpus/$name"
done
