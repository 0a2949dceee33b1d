#!/bin/sh
# Builds the libFuzzer targets of the settings-file and list-file readers with
# clang++ in a build folder of their own and runs each for the given number of
# seconds. libFuzzer's own output goes to fuzz-<target>.log in the build
# folder; the run ends with a summary, one line per target: inputs run, new
# corpus entries and findings. Stops with a non-zero status at the first
# finding; the input that caused it is left in the build folder as
# fuzz-<target>-crash-* (or -leak-, -timeout-, -oom-).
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

# The files in a folder whose names begin with the given prefix.
count() {
    find "$1" -maxdepth 1 -type f -name "$2*" | wc -l
}

summary=""
status=0
for name in inifile listfile; do
    # New findings grow a corpus in the build folder; the checked-in seeds are only read.
    corpus="$build/fuzz-corpus/$name"
    log="$build/fuzz-$name.log"
    mkdir -p "$corpus"
    entries=$(count "$corpus" "")
    findings=$(count "$build" "fuzz-$name-")
    echo "fuzz_$name: $seconds s, libFuzzer's output in $log"
    target_status=0
    "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=4096 \
        -print_final_stats=1 -dict="$source/fuzz/$name.dict" \
        -artifact_prefix="$build/fuzz-$name-" "$corpus" "$source/fuzz/corpus/$name" >"$log" 2>&1 ||
        target_status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    # A target that ends at a finding prints no final statistics: its last
    # status line says how far it got.
    [ -n "$runs" ] || runs=$(sed -n 's/^#\([0-9][0-9]*\)[[:space:]].*/\1/p' "$log" | tail -n 1)
    new=$(($(count "$corpus" "") - entries))
    found=$(($(count "$build" "fuzz-$name-") - findings))
    if [ "$target_status" -ne 0 ] && [ "$found" -eq 0 ]; then
        found="1 (no input saved; see the log)"
    fi
    summary="$summary$(printf '%-14s %12s inputs run  %6s new corpus entries  findings: %s' \
        "fuzz_$name" "${runs:-?}" "$new" "$found")
"
    if [ "$target_status" -ne 0 ]; then
        status=$target_status
        echo "fuzz_$name found a fault; the end of its output:"
        tail -n 30 "$log"
        break
    fi
done

echo
echo "== fuzz summary"
printf '%s' "$summary"
exit $status
