#!/usr/bin/env python3
"""Prints the figure table of one benchmark run from Google Benchmark's JSON output.

Usage: report.py <benchmark.json> [--repetitions N] [--markdown]

Each figure is the median of the run's repetitions and is set beside a baseline measured in the
same run (or a fixed interval), as a ratio. One-thread figures use CPU time, which a shared
machine disturbs less; the two-thread figures use wall-clock time, since both threads count.
"""
import json
import sys

MOUSE_REPORT_INTERVAL_NS = 125_000.0  # 8000 reports a second
RECORDS_PER_BUFFER = 64              # 3072 bytes of 48-byte mouse records


def load_medians(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    medians = {}
    plain = {}
    cvs = {}
    for b in data["benchmarks"]:
        if b.get("error_occurred"):
            raise SystemExit(f"{b['name']}: {b.get('error_message', 'error')}")
        name = b.get("run_name", b["name"])
        if b.get("aggregate_name") == "median":
            medians[name] = b
        elif b.get("aggregate_name") == "cv":
            cvs[name] = b
        elif b.get("run_type", "iteration") == "iteration":
            plain.setdefault(name, b)
    # Without repetitions there are no aggregates: take the single run.
    for name, b in plain.items():
        medians.setdefault(name, b)
    # The spread of the repetitions rides along with each median.
    for name, b in medians.items():
        if name in cvs:
            b["_cv"] = cvs[name]
    return data.get("context", {}), medians


def ns(b, clock):
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
    return b[clock] * scale


def find(medians, prefix):
    for name, b in medians.items():
        if name == prefix or name.startswith(prefix + "/"):
            return b
    return None


def spread(b, key):
    cv = b.get("_cv")
    return f"{cv[key] * 100:.0f}%" if cv and key in cv else "-"


def fmt_time(v):
    if v >= 1e6:
        return f"{v / 1e6:.2f} ms"
    if v >= 1e3:
        return f"{v / 1e3:.2f} us"
    return f"{v:.1f} ns"


def rows(medians):
    out = []

    def time_row(label, name, base_label, base_name, clock, target, limit=None, per=1.0):
        b = find(medians, name)
        base = find(medians, base_name)
        if b is None or base is None:
            out.append((label, "not measured", base_label, "", "", target, "PENDING", ""))
            return
        v = ns(b, clock) / per
        bv = ns(base, clock)
        ratio = v / bv
        verdict = "" if limit is None else ("met" if ratio <= limit else "MISSED")
        out.append((label, fmt_time(v), base_label, fmt_time(bv), f"{ratio:.2f}x", target, verdict,
                    f"{spread(b, clock)} / {spread(base, clock)}"))

    time_row("recording_step, nothing pending", "BM_recording_step_nothing_pending",
             "atomic<uint64_t>::exchange", "BM_atomic_exchange", "cpu_time", "<= 3x", 3.0)
    time_row("recording_step, movement pending", "BM_recording_step_with_movement",
             "atomic<uint64_t>::exchange", "BM_atomic_exchange", "cpu_time", "(info)")
    time_row("recording_step, movement and a stamped batch", "BM_recording_step_with_batch",
             "atomic<uint64_t>::exchange", "BM_atomic_exchange", "cpu_time", "(info)")
    time_row("start step + stop step that stores a pass", "BM_recording_step_storing_a_pass",
             "atomic<uint64_t>::exchange", "BM_atomic_exchange", "cpu_time", "(info)")
    # Information only: under a take in a tight loop the ratio swings with contention (0.34x to
    # 1.75x across runs here), while the program takes once per UI message.
    time_row("MouseDeltaAccumulator::add, concurrent take", "BM_Accumulator_add_with_take",
             "mutex + two int32_t", "BM_MutexPair_add_with_take", "real_time", "(info)")

    ring = find(medians, "BM_KeyEventRing_transfer")
    deque = find(medians, "BM_MutexDeque_transfer")
    if ring is None or deque is None:
        out.append(("KeyEventRing push + pop_batch", "not measured", "mutex + deque", "", "",
                    ">= 5x throughput", "PENDING", ""))
    else:
        r = ring["items_per_second"]
        d = deque["items_per_second"]
        out.append(("KeyEventRing push + pop_batch, 2 threads", f"{r / 1e6:.1f} M events/s",
                    "mutex + deque<KeyEvent>", f"{d / 1e6:.1f} M events/s", f"{r / d:.2f}x throughput",
                    ">= 5x throughput", "met" if r / d >= 5.0 else "MISSED",
                    f"{spread(ring, 'real_time')} / {spread(deque, 'real_time')}"))

    walk = find(medians, "BM_mouse_record_walk_full_buffer")
    if walk is None:
        out.append(("mouse record walk, per record", "not measured", "8000 Hz report interval",
                    fmt_time(MOUSE_REPORT_INTERVAL_NS), "", "<= 20 ns", "PENDING", ""))
    else:
        v = ns(walk, "cpu_time") / RECORDS_PER_BUFFER
        ratio = v / MOUSE_REPORT_INTERVAL_NS
        verdict = "met" if v <= 20.0 else "MISSED"
        out.append(("mouse record walk + batch stamp (64 x 48 B), per record", fmt_time(v),
                    "8000 Hz report interval", fmt_time(MOUSE_REPORT_INTERVAL_NS), f"1/{1 / ratio:,.0f}", "<= 20 ns",
                    verdict, f"{spread(walk, 'cpu_time')} / -"))

    time_row("format_distance", "BM_format_distance", "swprintf \"%.3f %ls\"", "BM_swprintf_distance",
             "cpu_time", "(info)")
    time_row("format_calibrated_dpi", "BM_format_calibrated_dpi", "swprintf \"%.2f DPI\"",
             "BM_swprintf_calibrated_dpi", "cpu_time", "(info)")
    time_row("parse_config_text, 104 B default", "BM_parse_config_default", "one memchr pass, 104 B",
             "BM_memchr_pass_default", "cpu_time", "(info)")
    # Information only: the file is parsed once at start, and one memchr pass is no floor for a
    # parser that looks at every line; the per-line rows are the comparable ones.
    time_row("parse_config_text, 64 KiB, short lines", "BM_parse_config_64k", "one memchr pass, 64 KiB",
             "BM_memchr_pass_64k", "cpu_time", "(info)")
    time_row("parse_config_text, 64 KiB, short lines", "BM_parse_config_64k", "memchr per line, 64 KiB",
             "BM_memchr_lines_64k", "cpu_time", "(info)")
    time_row("parse_config_text, 64 KiB, 100 B lines", "BM_parse_config_64k_long_lines",
             "one memchr pass, 64 KiB", "BM_memchr_pass_64k_long_lines", "cpu_time", "(info)")
    time_row("parse_config_text, 64 KiB, 100 B lines", "BM_parse_config_64k_long_lines",
             "memchr per line, 64 KiB", "BM_memchr_lines_64k_long_lines", "cpu_time", "(info)")
    return out


HEADER = ("figure", "median", "baseline", "baseline median", "ratio", "target", "verdict",
          "spread (cv) figure / baseline")


def print_plain(table):
    widths = [max(len(str(r[i])) for r in [HEADER] + table) for i in range(len(HEADER))]
    for r in [HEADER] + table:
        print("  ".join(str(c).ljust(w) for c, w in zip(r, widths)).rstrip())


def print_markdown(table):
    print("| " + " | ".join(HEADER) + " |")
    print("|" + "---|" * len(HEADER))
    for r in table:
        print("| " + " | ".join(str(c).replace("|", "\\|") for c in r) + " |")


def main(argv):
    if len(argv) < 2:
        raise SystemExit(__doc__)
    context, medians = load_medians(argv[1])
    table = rows(medians)
    reps = argv[argv.index("--repetitions") + 1] if "--repetitions" in argv else ""
    print(f"# {context.get('num_cpus', '?')} CPUs at {context.get('mhz_per_cpu', '?')} MHz, "
          f"load average {' '.join(f'{x:.2f}' for x in context.get('load_avg', []))}"
          + (f", medians of {reps} repetitions" if reps else ""))
    if "--markdown" in argv[2:]:
        print_markdown(table)
    else:
        print_plain(table)
    missed = [r for r in table if "MISSED" in r[6]]
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
