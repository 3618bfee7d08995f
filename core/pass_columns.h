// The columns of the passes, each one entry of its header beside what fills it: those of the
// Copy text and the CSV file, and those of the Results list. Pure; UI thread.
// A file column is added at the end of its table, so each column of an older file keeps its place.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/device_names.h"
#include "core/measurement_math.h"
#include "core/pass_text.h"
#include "core/passes.h"
#include "core/settings.h"

namespace vantrel {

// What a row is written with besides its pass. The reference DPI is the one chosen now: a pass
// recorded with its own converts at that one.
struct ColumnSettings {
    std::int32_t reference_dpi;
    OutputUnit unit;
    const DeviceLabels& devices;
};

// One cell of a file; empty where the pass has no value. As wide as the longest text a cell
// holds, a device's name.
using FileCell = FixedText<DeviceText::kCapacity>;

struct FileColumn {
    std::string_view name;  // ASCII
    bool in_unit;           // the header names the unit chosen, "X (cm)"
    FileCell (*field)(const Pass& pass, const ColumnSettings& settings) noexcept;
};

// The columns of the Copy text and the CSV file, in their order.
std::span<const FileColumn> file_columns() noexcept;

// "Reports", or with the unit, "X (cm)".
std::string file_column_header(const FileColumn& column, OutputUnit unit);

// A column of the Results list: its title, its width before the list fits it to its cells, and
// which text of the pass's row it shows.
struct ListColumn {
    const wchar_t* title;  // zero-terminated, as the list control takes it
    int width;             // DIPs
    bool right_aligned;
    std::wstring_view (*cell)(const PassRowTexts& row) noexcept;
};

// The columns of the Results list, in their order; the first is the pass's number.
std::span<const ListColumn> list_columns() noexcept;

}  // namespace vantrel
