// Cached DirectWrite layouts of the large values and the passes summary. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include <dwrite.h>
#include <wrl/client.h>

namespace vantrel {

// The layout of the last successfully laid-out text and the box it was made for. Layouts are
// DirectWrite objects, not device objects: they survive the loss of the render target.
template <std::size_t Capacity>
struct TextLayoutCache {
    static constexpr std::size_t kCapacity = Capacity;

    Microsoft::WRL::ComPtr<IDWriteTextLayout> layout;
    wchar_t text[Capacity]{};
    std::uint32_t length = 0;
    float max_width = 0.0f;
    float max_height = 0.0f;
};

using ValueLayoutCache = TextLayoutCache<128>;
using DpiLayoutCache = TextLayoutCache<64>;
using SummaryLayoutCache = TextLayoutCache<128>;

}  // namespace vantrel
