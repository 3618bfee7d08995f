// A raw-input listener of the test process, independent of the program's: its own thread, woken
// by each WM_INPUT and reading it through GetRawInputData, stamped as it is read (the program
// reads batches with GetRawInputBuffer at its own pace). It splits what it hears at each press of F1, as the program's recordings
// are split, and keeps per stretch the relative movement and the reads that brought it.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vantrel::e2e {

struct Totals {
    std::int64_t dx = 0;
    std::int64_t dy = 0;
};

// Records that reached the listener together: each within kTogetherMs of the first. Wine posts
// the records of one pass over the X events one by one, so the listener can wake between two
// of them; the program's reads take them together, and a read's interval is shared out over its
// reports.
constexpr double kTogetherMs = 0.25;

struct ListenerRead {
    std::int64_t ticks = 0;  // performance counter
    std::uint32_t reports = 0;  // relative mouse records
};

// One relative record as it came, for tests that judge single reports.
struct ListenerRecord {
    std::int64_t ticks = 0;  // performance counter when read
    std::int32_t dx = 0;
    std::int32_t dy = 0;
};

struct ListenerStretch {
    Totals totals;
    std::vector<ListenerRead> reads;  // those with reports
    std::vector<ListenerRecord> records;  // relative mouse records, in order
};

// The figures of a stretch, defined as the program defines them for a pass, from the
// listener's own reads.
struct ListenerFigures {
    double hertz = 0.0;  // reports after the first read over the time from the first read to the last
    double median_ms = 0.0;  // weighted by reports: a read's gap to the one before over its reports
    double p99_ms = 0.0;
    double within_25_percent = 0.0;  // reports within +-25 % of the median
    std::uint64_t reports = 0;
};

inline std::optional<ListenerFigures> listener_figures(const std::vector<ListenerRead>& reads) {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    if (reads.size() < 2 || frequency.QuadPart <= 0) return std::nullopt;
    const double ms_per_tick = 1000.0 / static_cast<double>(frequency.QuadPart);
    ListenerFigures figures;
    std::vector<std::pair<double, std::uint32_t>> intervals;
    for (std::size_t i = 1; i < reads.size(); ++i) {
        figures.reports += reads[i].reports;
        const double gap_ms = static_cast<double>(reads[i].ticks - reads[i - 1].ticks) * ms_per_tick;
        intervals.emplace_back(gap_ms / reads[i].reports, reads[i].reports);
    }
    const double span_ms = static_cast<double>(reads.back().ticks - reads.front().ticks) * ms_per_tick;
    if (span_ms <= 0.0) return std::nullopt;
    figures.hertz = static_cast<double>(figures.reports) / (span_ms / 1000.0);
    std::sort(intervals.begin(), intervals.end());
    const auto quantile = [&](double share) {
        std::uint64_t seen = 0;
        for (const auto& [ms, reports] : intervals) {
            seen += reports;
            if (static_cast<double>(seen) >= share * static_cast<double>(figures.reports)) return ms;
        }
        return intervals.back().first;
    };
    figures.median_ms = quantile(0.5);
    figures.p99_ms = quantile(0.99);
    std::uint64_t within = 0;
    for (const auto& [ms, reports] : intervals) {
        if (std::fabs(ms - figures.median_ms) <= 0.25 * figures.median_ms) within += reports;
    }
    figures.within_25_percent = 100.0 * static_cast<double>(within) / static_cast<double>(figures.reports);
    return figures;
}

class IndependentListener {
public:
    IndependentListener() : thread_(&IndependentListener::run, this) {
        std::unique_lock<std::mutex> lock(lock_);
        ready_changed_.wait(lock, [this] { return ready_; });
    }
    ~IndependentListener() {
        if (thread_id_ != 0) PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
        thread_.join();
    }
    IndependentListener(const IndependentListener&) = delete;
    IndependentListener& operator=(const IndependentListener&) = delete;

    bool listening() const { return thread_id_ != 0; }

    int presses() const {
        const std::lock_guard<std::mutex> lock(lock_);
        return static_cast<int>(stretches_.size()) - 1;
    }
    // What came after press `press` (from 1) and before the next one.
    ListenerStretch after(int press) const {
        const std::lock_guard<std::mutex> lock(lock_);
        return press >= 0 && static_cast<std::size_t>(press) < stretches_.size() ? stretches_[press]
                                                                                 : ListenerStretch{};
    }
    Totals after_press(int press) const { return after(press).totals; }
    int failed_reads() const {
        const std::lock_guard<std::mutex> lock(lock_);
        return failed_reads_;
    }

private:
    void run() {
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = DefWindowProcW;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"VantrelIndependentListener";
        RegisterClassW(&window_class);
        const HWND window = CreateWindowExW(0, window_class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                            window_class.hInstance, nullptr);
        const RAWINPUTDEVICE devices[] = {{0x01, 0x06, RIDEV_INPUTSINK, window}, {0x01, 0x02, RIDEV_INPUTSINK, window}};
        const bool registered = window != nullptr && RegisterRawInputDevices(devices, 2, sizeof(RAWINPUTDEVICE));
        {
            const std::lock_guard<std::mutex> lock(lock_);
            thread_id_ = registered ? GetCurrentThreadId() : 0;
            ready_ = true;
        }
        ready_changed_.notify_all();
        if (registered) {
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0) {
                if (message.message != WM_INPUT) {
                    DispatchMessageW(&message);
                    continue;
                }
                LARGE_INTEGER now{};
                QueryPerformanceCounter(&now);
                take(reinterpret_cast<HRAWINPUT>(message.lParam), now.QuadPart);
                DispatchMessageW(&message);
            }
            const RAWINPUTDEVICE removal[] = {{0x01, 0x06, RIDEV_REMOVE, nullptr}, {0x01, 0x02, RIDEV_REMOVE, nullptr}};
            RegisterRawInputDevices(removal, 2, sizeof(RAWINPUTDEVICE));
        }
        if (window != nullptr) DestroyWindow(window);
    }

    void take(HRAWINPUT handle, std::int64_t ticks) {
        alignas(8) BYTE bytes[sizeof(RAWINPUT) + 64];
        UINT size = sizeof bytes;
        const UINT got = GetRawInputData(handle, RID_INPUT, bytes, &size, sizeof(RAWINPUTHEADER));
        const std::lock_guard<std::mutex> lock(lock_);
        if (got == static_cast<UINT>(-1)) {
            ++failed_reads_;
            return;
        }
        const RAWINPUT& input = *reinterpret_cast<const RAWINPUT*>(bytes);
        ListenerStretch& stretch = stretches_.back();
        if (input.header.dwType == RIM_TYPEMOUSE && (input.data.mouse.usFlags & MOUSE_MOVE_ABSOLUTE) == 0) {
            stretch.totals.dx += input.data.mouse.lLastX;
            stretch.totals.dy += input.data.mouse.lLastY;
            stretch.records.push_back(ListenerRecord{ticks, input.data.mouse.lLastX, input.data.mouse.lLastY});
            if (stretch.reads.empty() || ticks - stretch.reads.back().ticks > together_ticks_) {
                stretch.reads.push_back(ListenerRead{ticks, 0});
            }
            ++stretch.reads.back().reports;
        } else if (input.header.dwType == RIM_TYPEKEYBOARD && input.data.keyboard.VKey == VK_F1) {
            const bool down = (input.data.keyboard.Flags & RI_KEY_BREAK) == 0;
            if (down && !f1_down_) stretches_.emplace_back();  // auto-repeat is no press
            f1_down_ = down;
        }
    }

    mutable std::mutex lock_;
    std::condition_variable ready_changed_;
    bool ready_ = false;
    DWORD thread_id_ = 0;  // set before ready_, constant after
    std::vector<ListenerStretch> stretches_{ListenerStretch{}};
    bool f1_down_ = false;
    int failed_reads_ = 0;
    const std::int64_t together_ticks_ = [] {
        LARGE_INTEGER frequency{};
        QueryPerformanceFrequency(&frequency);
        return static_cast<std::int64_t>(static_cast<double>(frequency.QuadPart) * kTogetherMs / 1000.0);
    }();
    std::thread thread_;  // last: starts once the members above exist
};

}  // namespace vantrel::e2e
