// Passes built by hand for the statistics and text tests, and the texts they give.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "core/device_names.h"
#include "core/fixed_text.h"
#include "core/passes.h"

namespace vantrel::test {

// Over 254 cm the DPI is the length in counts / 100, so the cases read in round numbers. The
// totals point the way the direction says (screen y grows downwards), as a recording's would.
inline Pass calibration_pass(double dpi, double direction = 0.0) {
    Pass p;
    p.mode = MeasureMode::calibration;
    p.calibration_distance_cm = 254;
    p.length = dpi * 100.0;
    const double radians = direction * (std::numbers::pi / 180.0);
    p.total_x = p.length * std::cos(radians);
    p.total_y = -p.length * std::sin(radians);
    p.direction_degrees = direction;
    p.report_count = 500;  // enough to be judged
    return p;
}

// A calibration pass of one device at a reference DPI, numbered as the store would.
inline Pass grouped_pass(std::uint32_t number, double dpi, std::uint8_t device, std::int32_t reference_dpi,
                         double direction = 0.0) {
    Pass p = calibration_pass(dpi, direction);
    p.number = number;
    p.devices = std::uint64_t{1} << device;
    p.reference_dpi = reference_dpi;
    return p;
}

// The pass as its trace judged it, with these findings.
inline Pass flagged_with(Pass p, std::uint8_t flags = kFlagPaused) {
    p.judgement.judged = true;
    p.judgement.flags = flags;
    return p;
}

// Names device i and gives it an interface name (empty: none, as injected input has).
inline void set_device(DeviceLabels& labels, std::size_t i, const wchar_t* name, const wchar_t* interface_name) {
    labels.names[i] = device_label(1, name, L"");
    for (const wchar_t* c = interface_name; *c != L'\0'; ++c) {
        labels.interfaces[i].text[labels.interfaces[i].length++] = *c;
    }
}

// The text, once it is checked to end within its capacity.
template <std::size_t Capacity>
std::wstring text_of(const FixedText<Capacity>& t) {
    EXPECT_LT(t.length, Capacity);
    EXPECT_EQ(t.text[t.length], L'\0');
    return std::wstring(t.view());
}

// Each row of a CSV export without its first field, the pass's number: for passes that came
// back under other numbers.
inline std::vector<std::string> csv_rows_without_numbers(const std::string& csv) {
    std::vector<std::string> rows;
    std::size_t start = 0;
    while (start < csv.size()) {
        std::size_t end = csv.find("\r\n", start);
        if (end == std::string::npos) end = csv.size();
        const std::string row = csv.substr(start, end - start);
        rows.push_back(row.substr(std::min(row.size(), row.find(',') + 1)));
        start = end + 2;
    }
    return rows;
}

}  // namespace vantrel::test
