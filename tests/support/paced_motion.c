/* A host (Linux) program for the tests under Wine: relative pointer motion through XTest at a
 * steady rate, one move per deadline. Deadlines are absolute, so a late wake-up shortens the
 * next wait instead of slowing every later move; what was sent is printed as key=value lines.
 *
 *   paced_motion --rate HZ --count N [--step DX,DY]... [--pause-after K --pause-ms MS]
 *
 * Several --step options are sent in turn, over and over, until N moves have gone. */
#define _POSIX_C_SOURCE 200809L

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { kMaxSteps = 64 };

struct Step {
    int dx;
    int dy;
};

struct Plan {
    double rate;
    long count;
    struct Step steps[kMaxSteps];
    int step_count;
    long pause_after; /* moves before the pause; 0: none */
    double pause_ms;
};

static int usage(const char* why) {
    fprintf(stderr,
            "paced_motion: %s\n"
            "usage: paced_motion --rate HZ --count N [--step DX,DY]... [--pause-after K --pause-ms MS]\n",
            why);
    return 2;
}

static int parse(int argc, char** argv, struct Plan* plan) {
    memset(plan, 0, sizeof *plan);
    for (int i = 1; i < argc; ++i) {
        const char* option = argv[i];
        if (i + 1 >= argc) return usage("an option lacks its value");
        const char* value = argv[++i];
        char* end = NULL;
        if (strcmp(option, "--rate") == 0) {
            plan->rate = strtod(value, &end);
        } else if (strcmp(option, "--count") == 0) {
            plan->count = strtol(value, &end, 10);
        } else if (strcmp(option, "--pause-after") == 0) {
            plan->pause_after = strtol(value, &end, 10);
        } else if (strcmp(option, "--pause-ms") == 0) {
            plan->pause_ms = strtod(value, &end);
        } else if (strcmp(option, "--step") == 0) {
            if (plan->step_count == kMaxSteps) return usage("too many steps");
            struct Step* step = &plan->steps[plan->step_count++];
            if (sscanf(value, "%d,%d", &step->dx, &step->dy) != 2) return usage("a step is DX,DY");
            continue;
        } else {
            return usage("unknown option");
        }
        if (end == value || *end != '\0') return usage("not a number");
    }
    if (!(plan->rate > 0.0) || plan->rate > 100000.0) return usage("--rate must be in (0, 100000]");
    if (plan->count <= 0) return usage("--count must be positive");
    if (plan->pause_after < 0 || plan->pause_ms < 0.0) return usage("a pause cannot be negative");
    if (plan->step_count == 0) plan->steps[plan->step_count++] = (struct Step){1, 0};
    return 0;
}

static long long now_ns(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static void sleep_until(long long deadline_ns) {
    const struct timespec t = {(time_t)(deadline_ns / 1000000000LL), (long)(deadline_ns % 1000000000LL)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, NULL) == EINTR) {
    }
}

int main(int argc, char** argv) {
    struct Plan plan;
    const int bad = parse(argc, argv, &plan);
    if (bad != 0) return bad;

    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "paced_motion: cannot open the X display\n");
        return 1;
    }
    int event_base, error_base, major, minor;
    if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
        fprintf(stderr, "paced_motion: the X server has no XTest\n");
        XCloseDisplay(display);
        return 1;
    }

    const double period_ns = 1e9 / plan.rate;
    const long long pause_ns = (long long)(plan.pause_ms * 1e6);
    long long sum_dx = 0, sum_dy = 0;
    long long late_max_ns = 0;
    long late_over_period = 0; /* moves sent more than a period after their deadline */
    long long first_ns = 0, last_ns = 0;

    const long long start_ns = now_ns();
    for (long i = 0; i < plan.count; ++i) {
        /* From the start, not from the last move: lateness never accumulates. */
        long long deadline = start_ns + (long long)((double)i * period_ns);
        if (plan.pause_after > 0 && i >= plan.pause_after) deadline += pause_ns;
        sleep_until(deadline);
        const struct Step step = plan.steps[i % plan.step_count];
        XTestFakeRelativeMotionEvent(display, step.dx, step.dy, CurrentTime);
        XFlush(display);
        const long long sent = now_ns();
        if (i == 0) first_ns = sent;
        last_ns = sent;
        const long long late = sent - deadline;
        if (late > late_max_ns) late_max_ns = late;
        if ((double)late > period_ns) ++late_over_period;
        sum_dx += step.dx;
        sum_dy += step.dy;
    }
    XSync(display, False);
    XCloseDisplay(display);

    printf("rate_hz=%.3f\nmoves=%ld\ndx=%lld\ndy=%lld\nspan_s=%.6f\nlate_max_ms=%.3f\nlate_over_period=%ld\n",
           plan.rate, plan.count, sum_dx, sum_dy, (double)(last_ns - first_ns) / 1e9, (double)late_max_ns / 1e6,
           late_over_period);
    return 0;
}
