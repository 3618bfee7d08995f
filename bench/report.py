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
KEY_RECORDS_PER_BUFFER = 76          # 3040 bytes of 40-byte keyboard records
SAMPLES_PER_STEP = 16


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

    time_row("recording_step, nothing pending (empty stream)", "BM_recording_step_nothing_pending",
             "atomic<uint64_t>::exchange", "BM_atomic_exchange", "cpu_time", "<= 3x", 3.0)

    # The step's own share of a step over 16 samples and a press: the listener's pushes, measured
    # alone in the same run, taken off.
    pushes = find(medians, "BM_pushes_of_16_samples_and_a_press")
    for label, name in (("recording_step, 8 samples + recording-key press + 8 samples, per sample",
                         "BM_recording_step_16_samples_around_a_press"),
                        ("recording_step while recording, 16 samples + another key, trace kept, per sample",
                         "BM_recording_step_16_samples_and_another_key")):
        b = find(medians, name)
        if b is None or pushes is None:
            out.append((label, "not measured", "", "", "", "(info)", "PENDING", ""))
            continue
        whole = ns(b, "cpu_time") / SAMPLES_PER_STEP
        share = whole - ns(pushes, "cpu_time") / SAMPLES_PER_STEP
        out.append((label, fmt_time(share), "with the pushes (listener's share)", fmt_time(whole),
                    f"{share / whole:.0%} of it", "(info)", "",
                    f"{spread(b, 'cpu_time')} / {spread(pushes, 'cpu_time')}"))

    time_row("start step + stop step storing a pass of 50 samples with its trace",
             "BM_recording_step_storing_a_pass", "atomic<uint64_t>::exchange", "BM_atomic_exchange", "cpu_time",
             "(info)")
    time_row("a 2622-sample recording, start to stop, trace budget full", "BM_recording_step_storing_a_pass_budget_full",
             "atomic<uint64_t>::exchange", "BM_atomic_exchange", "cpu_time", "(info)")
    time_row("InputStream::push_sample, ring full (folds into the backlog)", "BM_InputStream_push_sample_ring_full",
             "atomic<uint64_t>::exchange", "BM_atomic_exchange", "cpu_time", "(info)")

    stream = find(medians, "BM_InputStream_push_with_drain")
    deque = find(medians, "BM_MutexDeque_push_with_drain")
    if stream is None or deque is None:
        out.append(("InputStream push, concurrent drain", "not measured", "mutex + deque", "", "",
                    "(info)", "PENDING", ""))
    else:
        r = stream["items_per_second"]
        d = deque["items_per_second"]
        out.append(("InputStream push, concurrent drain, 2 threads", f"{r / 1e6:.1f} M pushes/s",
                    "mutex + deque<InputEntry>", f"{d / 1e6:.1f} M pushes/s", f"{r / d:.2f}x throughput",
                    "(info)", "", f"{spread(stream, 'real_time')} / {spread(deque, 'real_time')}"))

    for label, name, records, target, limit in (
            ("mouse record walk + sample hand-off (64 x 48 B), per record", "BM_mouse_record_walk_full_buffer",
             RECORDS_PER_BUFFER, "<= 20 ns", 20.0),
            ("keyboard record walk, 76 key changes pushed, per record", "BM_keyboard_record_walk_full_buffer",
             KEY_RECORDS_PER_BUFFER, "(info)", None)):
        walk = find(medians, name)
        if walk is None:
            out.append((label, "not measured", "8000 Hz report interval", fmt_time(MOUSE_REPORT_INTERVAL_NS), "",
                        target, "PENDING", ""))
            continue
        v = ns(walk, "cpu_time") / records
        ratio = v / MOUSE_REPORT_INTERVAL_NS
        verdict = "" if limit is None else ("met" if v <= limit else "MISSED")
        out.append((label, fmt_time(v), "8000 Hz report interval", fmt_time(MOUSE_REPORT_INTERVAL_NS),
                    f"1/{1 / ratio:,.0f}", target, verdict, f"{spread(walk, 'cpu_time')} / -"))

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
    # Benchmarks that count the allocations of their timed loop (bench/allocations.h).
    for name, b in sorted(medians.items()):
        if "allocations" not in b:
            continue
        count = b["allocations"]
        out.append((f"allocations in the timed loop of {name}", f"{count:.0f}", "", "", "", "0",
                    "met" if count == 0 else "MISSED", ""))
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
