#!/bin/bash
# Builds the host benchmarks (optimised, no sanitizers) and prints each figure beside the baseline
# measured in the same run, as a ratio. Not part of the test command.
#   scripts/bench.sh [--repetitions N] [--min-time SECONDS] [--markdown]
# Build folder: $VANTREL_BUILD_ROOT/bench (default build/bench). The raw JSON of the run is kept
# there as bench.json. Exits 1 when a figure misses its target.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_root="${VANTREL_BUILD_ROOT:-$root/build}"
repetitions=9
min_time=0.5
report_args=()
while [ $# -gt 0 ]; do
    case "$1" in
    --repetitions) repetitions="$2"; shift 2 ;;
    --min-time) min_time="$2"; shift 2 ;;
    --markdown) report_args+=(--markdown); shift ;;
    *) echo "usage: $0 [--repetitions N] [--min-time SECONDS] [--markdown]" >&2; exit 2 ;;
    esac
done

"$root/scripts/install-deps.sh"
dir="$build_root/bench"
cmake -S "$root" --preset bench -B "$dir" >/dev/null
cmake --build "$dir" --target vantrel_bench >/dev/null

echo "load before the run: $(cut -d' ' -f1-3 /proc/loadavg)"
# The console report goes to bench.log; the table below is made from the JSON.
if ! "$dir/bench/vantrel_bench" --benchmark_repetitions="$repetitions" --benchmark_min_time="$min_time" \
    --benchmark_report_aggregates_only=true --benchmark_out="$dir/bench.json" \
    --benchmark_out_format=json > "$dir/bench.log" 2>&1; then
    cat "$dir/bench.log" >&2
    exit 1
fi
python3 "$root/bench/report.py" "$dir/bench.json" --repetitions "$repetitions" "${report_args[@]}"
