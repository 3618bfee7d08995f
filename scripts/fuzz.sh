#!/bin/bash
# Builds the libFuzzer targets with clang (ASan, UBSan) and runs each in turn: the config.ini
# reader on a copy of its seed corpus, what is read out of a trace (verdict, interval figures,
# plot geometry) from nothing, and the session file reader on a copy of its seed corpus. Exits non-zero when a fuzzer finds a crash or a broken contract.
#   scripts/fuzz.sh [--seconds N] [--runs N]
# --seconds bounds the whole run by time (default 30, shared between the targets), --runs each
# target's number of executions.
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
cmake --build "$dir" --target config_parse_fuzzer trace_judge_fuzzer session_read_fuzzer

targets=(config_parse_fuzzer trace_judge_fuzzer session_read_fuzzer)
share=""
if [ -n "$seconds" ]; then
    share=$(( seconds / ${#targets[@]} ))
    [ "$share" -ge 1 ] || share=1
fi

# Each fuzzer adds what it finds to its corpus folder; keep the seeds in the tree untouched.
status=0
for target in "${targets[@]}"; do
    run="$dir/run/$target"
    rm -rf "$run"
    mkdir -p "$run/corpus" "$run/artifacts"
    args=(-artifact_prefix="$run/artifacts/" -print_final_stats=1)
    case "$target" in
    config_parse_fuzzer)
        cp "$root"/tests/fuzz/corpus/* "$run/corpus/"
        args+=(-dict="$root/tests/fuzz/config.dict" -max_len=4096) ;;
    trace_judge_fuzzer)
        args+=(-max_len=16384) ;;
    session_read_fuzzer)
        cp "$root"/tests/fuzz/session_corpus/* "$run/corpus/"
        args+=(-max_len=65536) ;;
    esac
    [ -n "$share" ] && args+=(-max_total_time="$share")
    [ -n "$runs" ] && args+=(-runs="$runs")
    echo "== fuzz: $target ${args[*]}"
    target_status=0
    "$dir/tests/fuzz/$target" "${args[@]}" "$run/corpus" > "$run/fuzz.log" 2>&1 || target_status=$?
    tail -n 20 "$run/fuzz.log"
    if [ $target_status -ne 0 ]; then
        echo "fuzz: $target failed with status $target_status; full log $run/fuzz.log, reproducers in $run/artifacts/" >&2
        ls -l "$run/artifacts/" >&2 || true
        status=$target_status
    fi
done
exit $status
