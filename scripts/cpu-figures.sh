#!/bin/bash
# CPU time of the real vantrel.exe under Wine on a virtual X display, beside a minimal program
# that only runs an 8 ms SetTimer message loop (bench/timer_loop.cpp), as ratios:
#   idle        nothing happens for the whole window of time;
#   motion      the pointer moves continuously (xdotool), no recording running;
#   recording   the same motion while a recording runs (F1 pressed), so frames are drawn.
# The timer loop sees the same idle and motion phases. CPU time is read from /proc/<pid>/stat of
# the program's own Wine process (all its threads) at the start and the end of each phase; the
# Wine helpers of the private prefix (wineserver, the desktop) are summed apart.
# Then paced phases: the paced generator at 125, 500 and 1000 Hz (the most Wine delivers) while the
# program's listener loop runs alone (bench/read_interval.cpp --paced): its process's CPU time
# idle, while recording with the timer only (the pacing before raw input woke it) and while
# recording as now, each beside the records the listener got and the share timed singly.
#   scripts/cpu-figures.sh [--seconds N] [--paced-seconds N] [--markdown]
#   (default 20 s per phase, 4 s per paced phase; 0 leaves the paced phases out)
# Builds the Windows build in $VANTREL_BUILD_ROOT/win (default build/win) and runs in a Wine
# session of its own under $VANTREL_BUILD_ROOT/cpu. Not part of the test command.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_root="${VANTREL_BUILD_ROOT:-$root/build}"
seconds=20
paced_seconds=4
markdown=0
while [ $# -gt 0 ]; do
    case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --paced-seconds) paced_seconds="$2"; shift 2 ;;
    --markdown) markdown=1; shift ;;
    *) echo "usage: $0 [--seconds N] [--paced-seconds N] [--markdown]" >&2; exit 2 ;;
    esac
done
[[ "$seconds" =~ ^[0-9]+$ ]] && [ "$seconds" -gt 0 ] || { echo "not a number of seconds: $seconds" >&2; exit 2; }
[[ "$paced_seconds" =~ ^[0-9]+$ ]] || { echo "not a number of seconds: $paced_seconds" >&2; exit 2; }

"$root/scripts/install-deps.sh"
mkdir -p "$build_root"
build_root="$(cd "$build_root" && pwd)"
win="$build_root/win"
cmake -S "$root" --preset win -B "$win" >/dev/null
targets=(timer_loop read_interval paced_motion)
if ninja -C "$win" -t targets all 2>/dev/null | grep -q '^app/vantrel\.exe:'; then
    targets+=(vantrel)
fi
cmake --build "$win" --target "${targets[@]}" >/dev/null
timer_loop="$win/bench/timer_loop.exe"
vantrel="$win/app/vantrel.exe"

session="$build_root/cpu/wine"
started_pids=()
motion_pid=""
cleanup() {
    [ -n "$motion_pid" ] && kill "$motion_pid" 2>/dev/null || true
    for pid in "${started_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    "$root/tests/wine/cleanup.sh" "$session" >/dev/null 2>&1 || true
}
trap cleanup EXIT
"$root/tests/wine/setup.sh" "$session" >/dev/null
# shellcheck source=../tests/wine/wine_env.sh
source "$root/tests/wine/wine_env.sh" "$session"
ticks_per_second="$(getconf CLK_TCK)"

# utime + stime of one process, in clock ticks (fields 14 and 15; the name in field 2 may hold
# spaces, so count from the closing parenthesis).
cpu_ticks() {
    local stat
    stat="$(cat "/proc/$1/stat" 2>/dev/null)" || { echo 0; return; }
    stat="${stat##*) }"
    set -- $stat
    echo $(( ${12} + ${13} ))
}

# The processes of this session's prefix other than the one measured: wineserver, the desktop
# (explorer.exe) and the other Wine services. Found by the prefix in their environment.
prefix_helper_pids() {
    local p
    for p in /proc/[0-9]*; do
        p="${p#/proc/}"
        [ "$p" = "$1" ] && continue
        # Processes of other users or namespaces refuse the read; they are not ours.
        if { tr '\0' '\n' < "/proc/$p/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then
            echo "$p"
        fi
    done
}

helper_ticks() {
    local total=0 p
    for p in "$@"; do total=$(( total + $(cpu_ticks "$p") )); done
    echo "$total"
}

# "tid ticks" for every thread of a process, in creation order.
thread_ticks() {
    local t stat
    for t in /proc/"$1"/task/[0-9]*; do
        stat="$(cat "$t/stat" 2>/dev/null)" || continue
        stat="${stat##*) }"
        set -- $stat
        echo "${t##*/} $(( ${12} + ${13} ))"
    done | sort -n
}

# Moves the pointer back and forth inside the screen for the given seconds, in chains of moves
# with a 1 ms pause between them; prints the number of moves made.
move_pointer() {
    local end=$(( SECONDS + $1 )) moves=0 chain=() i
    for i in $(seq 1 100); do
        chain+=(mousemove_relative -- 6 3 sleep 0.001 mousemove_relative -- -6 -3 sleep 0.001)
    done
    xdotool mousemove 800 500
    while [ $SECONDS -lt $end ]; do
        xdotool "${chain[@]}"
        moves=$(( moves + 200 ))
    done
    echo "$moves"
}

results=()
# measure <label> <pid> <phase> : one phase of $seconds, CPU of the process, of each of its
# threads and of the prefix's helpers.
measure() {
    local label="$1" pid="$2" phase="$3" before after helpers_before helpers_after threads_before threads_after
    local moves="" start end helpers busiest
    kill -0 "$pid" 2>/dev/null || { echo "$label ended early" >&2; exit 1; }
    helpers="$(prefix_helper_pids "$pid" | tr '\n' ' ')"
    helpers_before="$(helper_ticks $helpers)"
    threads_before="$(thread_ticks "$pid")"
    before="$(cpu_ticks "$pid")"
    start="$(date +%s.%N)"
    if [ "$phase" = idle ]; then
        sleep "$seconds"
    else
        moves="$(move_pointer "$seconds")"
    fi
    after="$(cpu_ticks "$pid")"
    end="$(date +%s.%N)"
    threads_after="$(thread_ticks "$pid")"
    helpers_after="$(helper_ticks $helpers)"
    kill -0 "$pid" 2>/dev/null || { echo "$label ended during the $phase phase" >&2; exit 1; }
    # The three busiest threads as "index:ticks", the index counting threads in creation order.
    busiest="$(join <(echo "$threads_before") <(echo "$threads_after") |
        awk '{ printf "%d %d\n", NR, $3 - $2 }' | sort -k2 -n -r | head -3 | awk '{ printf "%s:%s ", $1, $2 }')"
    results+=("$label|$phase|$(( after - before ))|$(( helpers_after - helpers_before ))|$start|$end|$moves|$busiest")
}

# Starts a program in the session (its pid in program_pid) and waits until its start-up (prefix
# services, first frame on the software renderer) is over: at least 5 s, then until three
# one-second CPU increments in a row agree within 3 ticks, at most 60 s. The pid that wine gets
# is the program's own Wine process.
program_pid=""
start_program() {
    wine "$@" >/dev/null 2>&1 &
    program_pid=$!
    started_pids+=("$program_pid")
    local last now step previous=-100 agreeing=0 i
    last="$(cpu_ticks "$program_pid")"
    for i in $(seq 1 60); do
        sleep 1
        now="$(cpu_ticks "$program_pid")"
        step=$(( now - last ))
        last="$now"
        if [ $(( step - previous )) -le 3 ] && [ $(( previous - step )) -le 3 ]; then
            agreeing=$(( agreeing + 1 ))
        else
            agreeing=0
        fi
        previous="$step"
        if [ "$i" -ge 5 ] && [ "$agreeing" -ge 2 ]; then
            break
        fi
    done
}

stop_program() {
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

echo "load before the run: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
start_program "$timer_loop" $(( 3 * seconds + 120 ))
measure timer_loop "$program_pid" idle
measure timer_loop "$program_pid" motion
stop_program "$program_pid"

have_vantrel=0
if [ -f "$vantrel" ]; then
    have_vantrel=1
    start_program "$vantrel"
    measure vantrel "$program_pid" idle
    measure vantrel "$program_pid" motion
    xdotool key F1    # the default recording key: start
    sleep 1
    measure vantrel "$program_pid" recording
    xdotool key F1    # stop
    stop_program "$program_pid"
fi
echo "load after the run: $(cut -d' ' -f1-3 /proc/loadavg)" >&2

python3 "$root/bench/cpu_report.py" "$ticks_per_second" "$markdown" "$have_vantrel" "${results[@]}"

# Paced phases: the bench announces each phase with "ready <name>" and then measures for
# $paced_seconds; the generator sends that long at the rate, left and right in turn so the
# pointer stays inside the screen.
if [ "$paced_seconds" -gt 0 ]; then
    paced_motion="$(find "$win" -maxdepth 2 -type f -name paced_motion | head -1)"
    echo
    echo "Paced phases, $paced_seconds s each (listener loop alone; load $(cut -d' ' -f1-3 /proc/loadavg)):"
    for rate in 125 500 1000; do
        count=$(( rate * paced_seconds ))
        # Through a FIFO: a coproc's descriptors are gone as soon as it ends, even unread.
        fifo="$build_root/cpu/paced.fifo"
        rm -f "$fifo"
        mkfifo "$fifo"
        # Straight into the FIFO: a filter between would hold "ready" back in its buffer until the
        # bench ends, and the motion would come after every phase.
        wine "$win/bench/read_interval.exe" --paced "$paced_seconds" </dev/null 2>"$build_root/cpu/paced.log" >"$fifo" &
        reader_pid=$!
        started_pids+=("$reader_pid")
        exec {reader_out}<"$fifo"
        while IFS= read -r line <&"$reader_out"; do
            line="${line%$'\r'}"
            case "$line" in
            ready*)
                xdotool mousemove 800 500
                "$paced_motion" --rate "$rate" --count "$count" --step 1,0 --step -1,0 >/dev/null ;;
            *) printf '%5d Hz paced  %s\n' "$rate" "$line" ;;
            esac
        done
        exec {reader_out}<&-
        wait "$reader_pid" 2>/dev/null || true
        rm -f "$fifo"
    done
fi
