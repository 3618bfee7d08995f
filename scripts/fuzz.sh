#!/bin/bash
# Builds the config.ini reader's libFuzzer target with clang (ASan, UBSan) and runs it on a copy
# of the seed corpus. Exits non-zero when the fuzzer finds a crash or a broken round trip.
#   scripts/fuzz.sh [--seconds N] [--runs N]
# --seconds bounds the run by time (default 30), --runs by the number of executions.
# The build lives in $VANTREL_BUILD_ROOT/fuzz (default build/fuzz) and is only redone when
# sources changed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_root="${VANTREL_BUILD_ROOT:-$root/build}"
seconds=""
runs=""
while [ $# -gt 0 ]; do
    case "$1" in
    --seconds) seconds="${2:?--seconds needs a number}"; shift 2 ;;
    --runs) runs="${2:?--runs needs a number}"; shift 2 ;;
    *) echo "usage: $0 [--seconds N] [--runs N]" >&2; exit 2 ;;
    esac
done
for n in "$seconds" "$runs"; do
    if [ -n "$n" ] && ! [[ "$n" =~ ^[0-9]+$ ]]; then
        echo "not a number: $n" >&2; exit 2
    fi
done
if [ -z "$seconds" ] && [ -z "$runs" ]; then
    seconds=30
fi

mkdir -p "$build_root"
dir="$(cd "$build_root" && pwd)/fuzz"
if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$root" --preset fuzz -B "$dir" >/dev/null
fi
# Ninja rebuilds only what changed (and reconfigures when a CMakeLists.txt did).
cmake --build "$dir" --target config_parse_fuzzer

# The fuzzer adds what it finds to its corpus folder; keep the seeds in the tree untouched.
run="$dir/run"
rm -rf "$run"
mkdir -p "$run/corpus" "$run/artifacts"
cp "$root"/tests/fuzz/corpus/* "$run/corpus/"

args=(-dict="$root/tests/fuzz/config.dict" -max_len=4096 -artifact_prefix="$run/artifacts/" -print_final_stats=1)
[ -n "$seconds" ] && args+=(-max_total_time="$seconds")
[ -n "$runs" ] && args+=(-runs="$runs")
echo "== fuzz: config_parse_fuzzer ${args[*]}"
status=0
"$dir/tests/fuzz/config_parse_fuzzer" "${args[@]}" "$run/corpus" > "$run/fuzz.log" 2>&1 || status=$?
tail -n 20 "$run/fuzz.log"
if [ $status -ne 0 ]; then
    echo "fuzz: failed with status $status; full log $run/fuzz.log, reproducers in $run/artifacts/" >&2
    ls -l "$run/artifacts/" >&2 || true
fi
exit $status
