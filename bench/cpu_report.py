#!/usr/bin/env python3
"""Table of the CPU figures that scripts/cpu-figures.sh measured.

    cpu_report.py TICKS_PER_SECOND MARKDOWN(0|1) HAVE_VANTREL(0|1) ROW...

Each ROW is "label|phase|own ticks|helper ticks|start|end|pointer moves|busiest threads", the
busiest threads as "index:ticks" separated by spaces.
"""
import sys


def main(argv):
    ticks, markdown, have_vantrel = int(argv[1]), argv[2] == "1", argv[3] == "1"
    rows = {}
    for r in argv[4:]:
        label, phase, own, helpers, start, end, moves, busiest = r.split("|")
        wall = float(end) - float(start)
        threads = " ".join(f"#{i}: {int(t) * 1000 // ticks} ms" for i, t in
                           (item.split(":") for item in busiest.split()))
        rows[(label, phase)] = (int(own) / ticks, int(helpers) / ticks, wall, int(moves) if moves else 0, threads)

    def ms(s):
        return f"{s * 1000:.0f} ms"

    header = ("phase", "vantrel.exe CPU", "% of a core", "timer loop CPU", "ratio",
              "Wine helpers (vantrel / timer loop)", "pointer moves", "busiest vantrel threads")
    table = []
    for phase, base_phase in (("idle", "idle"), ("motion", "motion"), ("recording", "motion")):
        base = rows.get(("timer_loop", base_phase))
        own = rows.get(("vantrel", phase))
        if own is None:
            table.append((phase, "pending (no vantrel.exe)", "", ms(base[0]) if base else "", "", "", "", ""))
            continue
        ratio = f"{own[0] / base[0]:.2f}x" if base and base[0] > 0 else "n/a (timer loop used < 1 tick)"
        table.append((phase + (" (vs timer loop with motion)" if phase != base_phase else ""),
                      ms(own[0]), f"{100 * own[0] / own[2]:.2f} %", ms(base[0]) if base else "", ratio,
                      f"{ms(own[1])} / {ms(base[1])}" if base else ms(own[1]),
                      f"{own[3] / own[2]:.0f}/s" if own[3] else "", own[4]))
    print(f"# {rows[('timer_loop', 'idle')][2]:.1f} s per phase; CPU time from /proc/<pid>/stat "
          f"({ticks} ticks/s); threads numbered in creation order (#1 is the UI thread)")
    if markdown:
        print("| " + " | ".join(header) + " |")
        print("|" + "---|" * len(header))
        for r in table:
            print("| " + " | ".join(r) + " |")
    else:
        widths = [max(len(str(r[i])) for r in [header] + table) for i in range(len(header))]
        for r in [header] + table:
            print("  ".join(str(c).ljust(w) for c, w in zip(r, widths)).rstrip())


if __name__ == "__main__":
    main(sys.argv)
