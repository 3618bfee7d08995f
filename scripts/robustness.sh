#!/bin/bash
# The long robustness run, not part of the test command:
#   1. the config.ini reader under libFuzzer (ASan, UBSan) for a number of executions;
#   2. the input stream between a listener thread walking a scripted series of raw input batches
#      and a UI thread running the recording step that now and then stalls until the ring is
#      full, under ThreadSanitizer and under AddressSanitizer + UndefinedBehaviorSanitizer: every
#      pass must hold exactly the movement the script put between its presses.
#   scripts/robustness.sh [--fuzz-runs N] [--records N]
# Defaults: 10 million fuzz executions; a script of 100 million mouse records per sanitizer. Build folders live under $VANTREL_BUILD_ROOT
# (default build/). Exits non-zero when any part fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_root="${VANTREL_BUILD_ROOT:-$root/build}"
fuzz_runs=10000000
records=100000000
while [ $# -gt 0 ]; do
    case "$1" in
    --fuzz-runs) fuzz_runs="$2"; shift 2 ;;
    --records) records="$2"; shift 2 ;;
    *) echo "usage: $0 [--fuzz-runs N] [--records N]" >&2; exit 2 ;;
    esac
done

"$root/scripts/install-deps.sh"
mkdir -p "$build_root"
build_root="$(cd "$build_root" && pwd)"
summary=()
status=0

echo "== fuzz: config.ini reader, $fuzz_runs executions"
start=$SECONDS
fuzz_log="$build_root/robustness-fuzz.log"
if VANTREL_BUILD_ROOT="$build_root" "$root/scripts/fuzz.sh" --runs "$fuzz_runs" 2>&1 | tee "$fuzz_log"; then
    result=ok
else
    result=FAILED; status=1
fi
executed="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$fuzz_log" | grep -o '[0-9]*$' | tail -1 || true)"
summary+=("parse_config_text fuzz|address,undefined (clang)|${executed:-?} executions|$((SECONDS - start)) s|$result")

export TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}"
export ASAN_OPTIONS="halt_on_error=1 ${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1 ${UBSAN_OPTIONS:-}"
for sanitizers in thread address,undefined; do
    dir="$build_root/stress-${sanitizers%%,*}"
    echo "== stress: input stream under $sanitizers"
    cmake -S "$root" --preset "stress-${sanitizers%%,*}" -B "$dir" >/dev/null
    cmake --build "$dir" --target handoff_stress >/dev/null
    start=$SECONDS
    log="$dir/stress.log"
    if "$dir/bench/handoff_stress" --records "$records" 2>&1 | tee "$log"; then
        result=ok
    else
        result=FAILED; status=1
    fi
    amount="$(sed -n 's/^result: \([^,]*, [^,]*, [^,]*, [^,]*\),.*/\1/p' "$log" | tail -1)"
    summary+=("input stream stress|$sanitizers|${amount:-?}|$((SECONDS - start)) s|$result")
done

echo
echo "== robustness summary"
printf '%s\n' "${summary[@]}" | column -t -s '|'
exit $status
