#!/bin/bash
# Installs what is missing, builds every configuration and runs every test:
#   host   - the portable code under AddressSanitizer and UndefinedBehaviorSanitizer
#   tsan   - the multi-threaded hand-off tests under ThreadSanitizer
#   fuzz   - the configuration parser and the reading of traces under libFuzzer for a bounded time
#   win    - the Windows build (MinGW-w64), its tests run under Wine on a virtual display
#   release - the shipped exe: two clones of the commit build identical files, which pass the
#            file checks and start under Wine
# Build folders live under $VANTREL_BUILD_ROOT (default: build/). Set VANTREL_STAGES to run a
# subset, e.g. VANTREL_STAGES="host win".
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_root="${VANTREL_BUILD_ROOT:-$root/build}"
stages="${VANTREL_STAGES:-host tsan fuzz win release}"
jobs="$(nproc)"

"$root/scripts/install-deps.sh"

mkdir -p "$build_root"
build_root="$(cd "$build_root" && pwd)"
summary="$build_root/test-summary.txt"
: > "$summary"

cleanup_wine() {
    local session
    for session in wine wine-hidpi; do
        "$root/tests/wine/cleanup.sh" "$build_root/win/$session" >/dev/null 2>&1 || true
    done
}
trap cleanup_wine EXIT

configure() {  # <preset>: configures $build_root/<preset>
    cmake -S "$root" --preset "$1" -B "$build_root/$1" >/dev/null
}

run_ctest() {  # <name> <dir> [ctest args...]
    local name="$1" dir="$2" log="$2/ctest.log" status=0
    shift 2
    echo "== $name: ctest"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@" 2>&1 | tee "$log" || status=$?
    local line
    line="$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -1 || true)"
    if [ -n "$line" ]; then
        local failed total
        failed="$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")"
        total="$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$line")"
        echo "$name $((total - failed)) $failed" >> "$summary"
    else
        echo "$name 0 1" >> "$summary"
    fi
    return $status
}

overall=0
for stage in $stages; do
    case "$stage" in
    host)
        echo "== host: include check"
        if "$root/scripts/check-includes.sh" "$root"; then
            echo "includes 1 0" >> "$summary"
        else
            echo "includes 0 1" >> "$summary"; overall=1
        fi
        echo "== host: build (ASan, UBSan)"
        configure host
        cmake --build "$build_root/host" -j "$jobs"
        run_ctest host "$build_root/host" || overall=1
        ;;
    tsan)
        echo "== tsan: build (ThreadSanitizer, threaded tests)"
        configure tsan
        cmake --build "$build_root/tsan" -j "$jobs"
        run_ctest tsan "$build_root/tsan" || overall=1
        ;;
    fuzz)
        if [ -x "$root/scripts/fuzz.sh" ]; then
            echo "== fuzz: bounded run"
            if "$root/scripts/fuzz.sh" --seconds "${VANTREL_FUZZ_SECONDS:-30}"; then
                echo "fuzz 1 0" >> "$summary"
            else
                echo "fuzz 0 1" >> "$summary"; overall=1
            fi
        fi
        ;;
    win)
        echo "== win: build (MinGW-w64), tests under Wine"
        configure win
        cmake --build "$build_root/win" -j "$jobs"
        # Wine under a loaded machine now and then drops a synthetic pointer move; a test that
        # injects input (label `input`) gets two more tries before it counts as failed; the
        # others run once.
        run_ctest win "$build_root/win" -LE '^input$' || overall=1
        run_ctest win-input "$build_root/win" -L '^input$' --repeat until-pass:3 || overall=1
        ;;
    release)
        echo "== release: reproducible shipped exe"
        if "$root/tests/release/check.sh" "$build_root"; then
            echo "release 1 0" >> "$summary"
        else
            echo "release 0 1" >> "$summary"; overall=1
        fi
        ;;
    *) echo "unknown stage: $stage" >&2; exit 2 ;;
    esac
done

passed=0; failed=0
while read -r _ p f; do passed=$((passed + p)); failed=$((failed + f)); done < "$summary"
echo
echo "== summary"
cat "$summary"
echo "tests: $passed passed, $failed failed"
exit $overall
