// The shared page, cards and cached large values. UI thread only.
#include "render/drawing_primitives.h"

#include <cstring>
#include <utility>

#include "core/measurement_math.h"
#include "core/pass_text.h"
#include "render/palette.h"
#include "render/value_text.h"
#include "render/view_texts.h"

namespace vantrel {

namespace {

// Turns layout rectangles and texts into Direct2D calls and keeps DirectWrite layouts between
// frames. draw_header lays out the page, paints its shared parts and hands the header layout to
// the view, which then draws its own values. A cached text takes one path: test the stored text
// and box for reuse, otherwise build a new layout in a local, style or measure it, and store it
// with commit_layout once these steps have succeeded. The hint and DPI caches live in
// GraphicsResources outside its device part, so they survive the loss of the render target.
D2D1_ROUNDED_RECT rounded(const LayoutRect& rect, float radius) noexcept {
    return D2D1_ROUNDED_RECT{to_d2d_rect(rect), radius, radius};
}

DWRITE_TEXT_RANGE to_dwrite_range(TextRange range) noexcept { return DWRITE_TEXT_RANGE{range.start, range.length}; }

// Styling calls on an empty part (a text without a space has no unit) are skipped.
HRESULT set_font_size(IDWriteTextLayout* layout, float size, TextRange range) noexcept {
    return range.length == 0 ? S_OK : layout->SetFontSize(size, to_dwrite_range(range));
}

HRESULT set_semi_bold(IDWriteTextLayout* layout, TextRange range) noexcept {
    return range.length == 0 ? S_OK : layout->SetFontWeight(DWRITE_FONT_WEIGHT_SEMI_BOLD, to_dwrite_range(range));
}

// commit_layout copies without a bounds check, so a cache must have at least the capacity of the
// text type stored in it; this and the next two asserts stop the build when one falls behind.
static_assert(ValueLayoutCache::kCapacity >= DistanceText::kCapacity);

static_assert(DpiLayoutCache::kCapacity >= DpiText::kCapacity);
static_assert(SummaryLayoutCache::kCapacity >= SummaryText::kCapacity);

// Creates a layout of `text` in value_format for the box; the caller styles it.
HRESULT create_value_layout(GraphicsResources& graphics, std::wstring_view text, float box_width, float box_height,
                            Microsoft::WRL::ComPtr<IDWriteTextLayout>& layout) noexcept {
    // DirectWrite refuses a negative box, so anything up to 1 becomes 1: a width of -3 is laid out
    // as 1, and so is a NaN, since it fails the comparison. The cache later records the unclamped
    // box, so lookups compare what the caller passed.
    return graphics.dwrite_factory->CreateTextLayout(text.data(), static_cast<UINT32>(text.size()),
                                                     graphics.value_format.Get(), box_width > 1.0f ? box_width : 1.0f,
                                                     box_height > 1.0f ? box_height : 1.0f, layout.GetAddressOf());
}

// Takes over a finished layout together with the text and box it was made for, which reusable
// compares on a later call. Needs text.size() below Capacity to leave room for the terminator, and
// text must not lie in cache.text, since memcpy does not allow overlap.
template <std::size_t Capacity>
void commit_layout(TextLayoutCache<Capacity>& cache, Microsoft::WRL::ComPtr<IDWriteTextLayout>&& layout,
                   std::wstring_view text, float box_width, float box_height) noexcept {
    cache.layout = std::move(layout);
    std::memcpy(cache.text, text.data(), text.size() * sizeof(wchar_t));
    cache.text[text.size()] = L'\0';
    cache.length = static_cast<std::uint32_t>(text.size());
    cache.max_width = box_width;
    cache.max_height = box_height;
}

// Only the layout's presence, the text and the box are passed on, so a change of format or font
// size alone would not refresh a cached layout.
template <std::size_t Capacity>
bool reusable(const TextLayoutCache<Capacity>& cache, std::wstring_view text, float box_width,
              float box_height) noexcept {
    return value_layout_reusable(cache.layout != nullptr, cache.text, cache.length, cache.max_width,
                                 cache.max_height, text.data(), static_cast<std::uint32_t>(text.size()), box_width,
                                 box_height);
}

constexpr float kOneLineWidth = 100000.0f;
constexpr float kOneLineHeight = 1000.0f;

// Unconstrained, so the metrics are those of the text on one line.
HRESULT single_line_layout(GraphicsResources& graphics, std::wstring_view text, IDWriteTextFormat* format,
                           Microsoft::WRL::ComPtr<IDWriteTextLayout>& layout, TextExtent& extent) noexcept {
    DWRITE_TEXT_METRICS metrics{};
    if (format == nullptr) return E_POINTER;
    HRESULT hr = graphics.dwrite_factory->CreateTextLayout(text.data(), static_cast<UINT32>(text.size()), format,
                                                           kOneLineWidth, kOneLineHeight, &layout);
    // hint_body_format wraps by default, so wrapping is turned off on this layout and the shared
    // format stays as it is.
    if (SUCCEEDED(hr)) hr = layout->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
    if (SUCCEEDED(hr)) hr = layout->GetMetrics(&metrics);
    if (FAILED(hr)) return hr;
    extent = TextExtent{metrics.widthIncludingTrailingWhitespace, metrics.height};
    return S_OK;
}

void draw_hint_summary(GraphicsResources& graphics, const PageLayout& page, std::wstring_view summary) noexcept {
    const std::optional<HintTextExtents> extents = measure_hint_texts(graphics, summary);
    if (!extents) return;
    const std::optional<LayoutRect> box = place_hint_summary(page, *extents);
    if (!box) return;
    // The layout is kOneLineWidth wide, so the text starts at the box's left and top only because
    // hint_body_format aligns leading and near; a centred format would push it almost 50000 DIPs
    // to the right.
    graphics.device.render_target->DrawTextLayout(D2D1_POINT_2F{box->left, box->top},
                                                  graphics.hint_text.summary.layout.Get(),
                                                  graphics.device.secondary_text_brush.Get(),
                                                  D2D1_DRAW_TEXT_OPTIONS_NONE);
}

}  // namespace

D2D1_RECT_F to_d2d_rect(const LayoutRect& rect) noexcept {
    return D2D1_RECT_F{rect.left, rect.top, rect.right, rect.bottom};
}

void draw_line(GraphicsResources& graphics, const LayoutLine& line) noexcept {
    graphics.device.render_target->DrawLine(D2D1_POINT_2F{line.from.x, line.from.y},
                                            D2D1_POINT_2F{line.to.x, line.to.y},
                                            graphics.device.card_border_brush.Get(), 1.0f, nullptr);
}

void draw_plain_text(GraphicsResources& graphics, std::wstring_view text, IDWriteTextFormat* format, ID2D1Brush* brush,
                     const LayoutRect& box) noexcept {
    const D2D1_RECT_F rect = to_d2d_rect(box);
    graphics.device.render_target->DrawText(text.data(), static_cast<UINT32>(text.size()), format, &rect, brush,
                                            D2D1_DRAW_TEXT_OPTIONS_CLIP, DWRITE_MEASURING_MODE_NATURAL);
}

void draw_label(GraphicsResources& graphics, std::wstring_view text, const LayoutRect& box) noexcept {
    draw_plain_text(graphics, text, graphics.label_format.Get(), graphics.device.secondary_text_brush.Get(), box);
}

// CLIP cuts at the layout's own box, not at `box`; the two agree when the layout was updated with
// this box's width and height, as draw_value_column does.
void draw_value_layout(GraphicsResources& graphics, IDWriteTextLayout* layout, const LayoutRect& box) noexcept {
    graphics.device.render_target->DrawTextLayout(D2D1_POINT_2F{box.left, box.top}, layout,
                                                  graphics.device.primary_text_brush.Get(),
                                                  D2D1_DRAW_TEXT_OPTIONS_CLIP);
}

void draw_value_column(GraphicsResources& graphics, const ValueColumn& column, std::wstring_view label,
                       ValueLayoutCache& cache, const DistanceText& text) noexcept {
    draw_label(graphics, label, column.label);
    if (SUCCEEDED(update_value_layout(graphics, cache, text, column.value.width(), column.value.height()))) {
        draw_value_layout(graphics, cache.layout.Get(), column.value);
    }
}

void draw_card(GraphicsResources& graphics, const LayoutRect& rect, float radius) noexcept {
    ID2D1HwndRenderTarget* target = graphics.device.render_target.Get();
    // The shadow is the same shape moved down 2 DIPs: a card from 10 to 50 casts one from 12 to
    // 52. The body is painted over it, so little more than the bottom 2 DIPs shows.
    const LayoutRect shadow{rect.left, rect.top + 2.0f, rect.right, rect.bottom + 2.0f};
    const D2D1_ROUNDED_RECT shadow_shape = rounded(shadow, radius);
    target->FillRoundedRectangle(&shadow_shape, graphics.device.card_shadow_brush.Get());
    const D2D1_ROUNDED_RECT body = rounded(rect, radius);
    target->FillRoundedRectangle(&body, graphics.device.card_fill_brush.Get());
    // Last, because the stroke is centred on the edge and the fill would cover its inner half.
    target->DrawRoundedRectangle(&body, graphics.device.card_border_brush.Get(), 1.0f, nullptr);
}

bool draw_header(GraphicsResources& graphics, const PageInputs& inputs, const FrameSnapshot& snapshot,
                 const MainViewTexts& texts, HeaderLayout& header) noexcept {
    ID2D1HwndRenderTarget* target = graphics.device.render_target.Get();
    const D2D1_SIZE_F size = target->GetSize();
    // GetSize is in DIPs, so the layout already accounts for the target's DPI. It is computed
    // before any drawing, which keeps the promise that false means nothing was drawn; `header` is
    // untouched then too.
    const std::optional<PageLayout> page = compute_page_layout(size.width, size.height, inputs.key_badge_width);
    if (!page) {
        return false;
    }
    header = page->header;

    draw_plain_text(graphics, texts.title, graphics.title_format.Get(), graphics.device.primary_text_brush.Get(),
                    page->title);
    draw_card(graphics, header.main_card, kMainCardRadius);

    const D2D1_COLOR_F badge_fill = to_colour(snapshot.recording ? kBadgeFillRecording : kBadgeFillIdle);
    const D2D1_COLOR_F badge_text = to_colour(snapshot.recording ? kBadgeTextRecording : kBadgeTextIdle);
    // The two badge brushes are kept between frames and recoloured in place, so this must run on
    // every frame and before the badge, dot and text below; otherwise they would show the colours
    // of an earlier state.
    graphics.device.badge_fill_brush->SetColor(&badge_fill);
    graphics.device.badge_text_brush->SetColor(&badge_text);

    const D2D1_ROUNDED_RECT badge = rounded(header.badge, kBadgeRadius);
    target->FillRoundedRectangle(&badge, graphics.device.badge_fill_brush.Get());
    const D2D1_ELLIPSE dot{D2D1_POINT_2F{page->badge_dot.x, page->badge_dot.y}, kBadgeDotRadius, kBadgeDotRadius};
    target->FillEllipse(&dot, graphics.device.badge_text_brush.Get());
    draw_plain_text(graphics, texts.badge, graphics.badge_format.Get(), graphics.device.badge_text_brush.Get(),
                    page->badge_text);

    draw_card(graphics, header.hint_card, kHintCardRadius);
    const D2D1_ROUNDED_RECT key_badge = rounded(page->key_badge, kKeyBadgeRadius);
    target->FillRoundedRectangle(&key_badge, graphics.device.accent_brush.Get());
    draw_plain_text(graphics, inputs.key_name, graphics.badge_format.Get(),
                    graphics.device.card_fill_brush.Get(), page->key_badge);

    draw_plain_text(graphics, kHintHeading, graphics.hint_title_format.Get(),
                    graphics.device.primary_text_brush.Get(), page->hint_heading);
    draw_plain_text(graphics, kHintSentence, graphics.hint_body_format.Get(),
                    graphics.device.secondary_text_brush.Get(), page->hint_sentence);
    if (!inputs.pass_summary.empty()) {
        draw_hint_summary(graphics, *page, inputs.pass_summary);
    }
    return true;
}

std::optional<HintTextExtents> measure_hint_texts(GraphicsResources& graphics, std::wstring_view summary) noexcept {
    HintTextCache& cache = graphics.hint_text;
    // commit_layout appends a terminator, so a summary as long as the capacity no longer fits and
    // is treated like an empty one.
    if (summary.empty() || summary.size() >= SummaryLayoutCache::kCapacity || graphics.dwrite_factory == nullptr) {
        return std::nullopt;
    }
    if (!cache.hint_measured) {
        Microsoft::WRL::ComPtr<IDWriteTextLayout> title, sentence;
        // The two layouts are needed only for their metrics and are released here. If the sentence
        // fails after the heading has succeeded, hint_measured stays false and the next call
        // measures both again.
        if (FAILED(single_line_layout(graphics, kHintHeading, graphics.hint_title_format.Get(), title,
                                      cache.title)) ||
            FAILED(single_line_layout(graphics, kHintSentence, graphics.hint_body_format.Get(), sentence,
                                      cache.sentence))) {
            return std::nullopt;
        }
        cache.hint_measured = true;
    }
    if (!reusable(cache.summary, summary, kOneLineWidth, kOneLineHeight)) {
        Microsoft::WRL::ComPtr<IDWriteTextLayout> layout;
        // Measured into a local so that a failure leaves the cached layout and its extent a
        // matching pair.
        TextExtent extent;
        if (FAILED(single_line_layout(graphics, summary, graphics.hint_body_format.Get(), layout, extent))) {
            return std::nullopt;
        }
        commit_layout(cache.summary, std::move(layout), summary, kOneLineWidth, kOneLineHeight);
        cache.summary_extent = extent;
    }
    return HintTextExtents{cache.title, cache.sentence, cache.summary_extent};
}

// Styles a fresh layout at full size, measures it, and restyles it smaller when it does not fit.
// Nothing touches the cache until the end; a half-styled layout is dropped with its ComPtr on an
// early return.
HRESULT update_value_layout(GraphicsResources& graphics, ValueLayoutCache& cache, const DistanceText& text,
                            float box_width, float box_height) noexcept {
    if (!text.has_value()) {
        return E_FAIL;
    }
    if (reusable(cache, text.view(), box_width, box_height)) {
        return S_OK;
    }

    Microsoft::WRL::ComPtr<IDWriteTextLayout> layout;
    HRESULT hr = create_value_layout(graphics, text.view(), box_width, box_height, layout);
    if (FAILED(hr)) {
        return hr;
    }
    const ValueTextParts parts = split_value_text(text.text, text.length);
    hr = set_font_size(layout.Get(), kValueNumberSize, parts.number);
    if (SUCCEEDED(hr)) {
        hr = set_font_size(layout.Get(), kValueUnitSize, parts.unit);
    }
    if (SUCCEEDED(hr)) {
        hr = set_semi_bold(layout.Get(), parts.unit);
    }
    DWRITE_TEXT_METRICS metrics{};
    if (SUCCEEDED(hr)) {
        // The metrics must be read after the full sizes are set, because fit_value_text decides
        // from them. value_format does not wrap, so an overlong text shows as a width above
        // box_width and not as a second line.
        hr = layout->GetMetrics(&metrics);
    }
    if (FAILED(hr)) {
        return hr;
    }

    const ValueFit fit =
        fit_value_text(box_width, box_height, metrics.widthIncludingTrailingWhitespace, metrics.height);
    // These calls replace the sizes on the same ranges, so no second layout is needed. The result
    // is not measured again; the sizes from fit_value_text are taken as they are.
    if (fit.shrunk) {
        hr = set_font_size(layout.Get(), fit.number_size, parts.number);
        if (SUCCEEDED(hr)) {
            hr = set_font_size(layout.Get(), fit.unit_size, parts.unit);
        }
        if (FAILED(hr)) {
            return hr;
        }
    }

    commit_layout(cache, std::move(layout), text.view(), box_width, box_height);
    return S_OK;
}

// Keeps the number at the size of value_format and changes only the unit, so no measuring is
// needed; text wider than the box stays at that size and is clipped when drawn.
HRESULT update_dpi_layout(GraphicsResources& graphics, const DpiText& text, float box_width,
                          float box_height) noexcept {
    if (!text.has_value()) {
        return E_FAIL;
    }
    DpiLayoutCache& cache = graphics.dpi_layout;
    if (reusable(cache, text.view(), box_width, box_height)) {
        return S_OK;
    }

    Microsoft::WRL::ComPtr<IDWriteTextLayout> layout;
    HRESULT hr = create_value_layout(graphics, text.view(), box_width, box_height, layout);
    if (FAILED(hr)) {
        return hr;
    }
    const ValueTextParts parts = split_value_text(text.text, text.length);
    hr = set_font_size(layout.Get(), kValueUnitSize, parts.unit);
    if (SUCCEEDED(hr)) {
        hr = set_semi_bold(layout.Get(), parts.unit);
    }
    if (FAILED(hr)) {
        return hr;
    }

    commit_layout(cache, std::move(layout), text.view(), box_width, box_height);
    return S_OK;
}

}  // namespace vantrel
