// What a screen reader is told about the main window: the view's title and, in reading order,
// the name and box of each piece of text a sighted user reads. Pure; UI thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "core/fixed_text.h"
#include "core/settings.h"
#include "render/frame_snapshot.h"
#include "render/page_layout.h"

namespace vantrel {

// Label and value joined by ", "; the longest is a recording key's name after its label.
using AccessibleName = FixedText<160>;

struct AccessibleChild {
    AccessibleName name;
    LayoutRect box;  // DIPs in the client area: the union of the label's and the value's boxes
};

struct AccessibleViewInputs {
    FrameSnapshot snapshot;  // mode, recording flag and totals, as the frame draws them
    AppSettings settings;
    std::wstring_view key_name;
    float key_badge_width = 48.0f;
    float width = 0.0f;  // client area, DIPs
    float height = 0.0f;
    // The passes summary line (empty when the mode has none) and the measured texts that decide,
    // as they do for the frame, whether it is drawn; a line not drawn is not read either.
    std::wstring_view summary;
    HintTextExtents hint_text;
};

inline constexpr std::size_t kMaxAccessibleChildren = 8;

struct AccessibleView {
    std::wstring_view title;
    AccessibleChild children[kMaxAccessibleChildren];
    std::size_t count = 0;
};

// The children that carry the view's values follow the badge: the first is child 2 (1-based),
// then as many as the view has values. They are read out again when a recording stops.
inline constexpr std::size_t kFirstAccessibleValue = 2;
constexpr std::size_t accessible_value_count(MeasureMode mode) noexcept {
    return mode == MeasureMode::calibration ? 3 : 4;
}

// The children of the view the frame draws for these inputs. A client area too small to draw
// on keeps the names with empty boxes.
AccessibleView describe_accessible_view(const AccessibleViewInputs& inputs) noexcept;

// 1-based child whose box holds the point (DIPs in the client area), or 0 for none; where boxes
// overlap, the later child, drawn on top.
std::size_t accessible_child_at(const AccessibleView& view, float x, float y) noexcept;

}  // namespace vantrel
