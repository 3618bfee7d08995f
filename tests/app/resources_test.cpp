// The resources of the built vantrel.exe, read back from the file: dialog templates, icons,
// version block and manifest.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "app/app_test_support.h"
#include "support/handles.h"

namespace vantrel {
namespace {

using testing::narrow;
using testing::wine_path;

// Maps the built program as data and compares its resources with expected values written out in
// the tests. A bounds-checked reader walks the packed bytes of dialog templates and icon groups
// field by field, so the order of the reads is the file format itself. Dialogs are parsed into
// plain structs and compared with tables, while the version block and the manifest are searched
// for known content. The module is loaded once for all the tests, and the byte spans they use
// point into it, so they are valid only until the suite is torn down.
class Reader {
public:
    explicit Reader(std::span<const std::byte> bytes) : bytes_(bytes) {}

    // Copies with memcpy because a field may start at an address unsuitable for its type. A read
    // past the end returns zero, leaves the offset where it was and marks the reader as failed for
    // good, so callers can read on and ask once at the end.
    template <typename T>
    T read() {
        T value{};
        if (offset_ + sizeof(T) > bytes_.size()) {
            failed_ = true;
            return value;
        }
        std::memcpy(&value, bytes_.data() + offset_, sizeof(T));
        offset_ += sizeof(T);
        return value;
    }

    // Ends at the terminating zero, which is consumed but not stored. A failed read also yields
    // zero, so a string cut off by the end of the data cannot loop forever.
    std::wstring read_string() {
        std::wstring text;
        for (;;) {
            const auto c = read<WORD>();
            if (c == 0 || failed_) {
                return text;
            }
            text.push_back(static_cast<wchar_t>(c));
        }
    }

    // sz_Or_Ord: nothing, an ordinal (returned as "#<number>") or a string.
    std::wstring read_name() {
        const auto first = read<WORD>();
        if (first == 0x0000) {
            return L"";
        }
        if (first == 0xFFFF) {
            // The number is written in decimal, so the words FFFF 006B become "#107".
            return L"#" + std::to_wstring(read<WORD>());
        }
        // The word just read was already the first character, so it is handed back for read_string
        // to take again.
        offset_ -= sizeof(WORD);
        return read_string();
    }

    // Rounds up to a multiple, counted from the start of the resource: with 4, offset 70 becomes
    // 72, and 72 stays 72.
    void align(std::size_t to) { offset_ = (offset_ + to - 1) / to * to; }
    // May move past the end without marking a failure. failed() compares the offset as well for
    // this reason, and a later read is refused by its own bounds check.
    void skip(std::size_t count) { offset_ += count; }
    bool failed() const { return failed_ || offset_ > bytes_.size(); }

private:
    std::span<const std::byte> bytes_;
    std::size_t offset_ = 0;
    bool failed_ = false;
};

// Serves both for parsed controls and for the rows of the expected tables, which fill it by
// position, so the order of the fields matters.
struct Control {
    DWORD style;
    DWORD ex_style;
    short x, y, cx, cy;
    DWORD id;
    std::wstring window_class;
    std::wstring title;
};

// The font fields keep their zeros when the template has no font block.
struct DialogTemplate {
    DWORD style = 0;
    DWORD ex_style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::wstring menu, window_class, title;
    WORD point_size = 0;
    WORD weight = 0;
    BYTE italic = 0;
    BYTE charset = 0;
    std::wstring font;
    std::vector<Control> controls;
};

// Predefined classes are stored as ordinals; the names mean the same.
std::wstring class_name(const std::wstring& stored) {
    // read_name gives ordinals in decimal, so the stored class 0x0080 arrives as "#128". A class
    // stored by name passes through unchanged.
    if (stored == L"#128") return L"Button";
    if (stored == L"#129") return L"Edit";
    if (stored == L"#130") return L"Static";
    return stored;
}

// Fills the output as it goes, so a false result can leave it partly filled. Every read moves the
// offset, which means that fields nobody compares, such as the help id, must still be read in
// their place.
bool parse_dialog(std::span<const std::byte> bytes, DialogTemplate& out) {
    Reader r(bytes);
    if (r.read<WORD>() != 1 || r.read<WORD>() != 0xFFFF) {
        return false;  // not an extended template
    }
    r.read<DWORD>();  // help id
    out.ex_style = r.read<DWORD>();
    out.style = r.read<DWORD>();
    const WORD count = r.read<WORD>();
    out.x = r.read<short>();
    out.y = r.read<short>();
    out.cx = r.read<short>();
    out.cy = r.read<short>();
    out.menu = r.read_name();
    out.window_class = r.read_name();
    out.title = r.read_string();
    // The font fields exist in the data only when this style bit is set. Reading them without it
    // would consume the first control as font data.
    if ((out.style & DS_SETFONT) != 0) {
        out.point_size = r.read<WORD>();
        out.weight = r.read<WORD>();
        out.italic = r.read<BYTE>();
        out.charset = r.read<BYTE>();
        out.font = r.read_string();
    }
    for (WORD i = 0; i < count; ++i) {
        // Each control starts on a 4-byte boundary, but the strings and creation data before it
        // can end between two. Aligning at the top of the loop also covers the gap after the
        // dialog header.
        r.align(4);
        Control c{};
        r.read<DWORD>();  // help id
        c.ex_style = r.read<DWORD>();
        c.style = r.read<DWORD>();
        c.x = r.read<short>();
        c.y = r.read<short>();
        c.cx = r.read<short>();
        c.cy = r.read<short>();
        c.id = r.read<DWORD>();
        c.window_class = class_name(r.read_name());
        // A title can be an ordinal too: the icon control in the about box names icon 107 this
        // way.
        c.title = r.read_name();
        // The size word is read first, and then that many bytes are passed over to reach the next
        // control.
        r.skip(r.read<WORD>());  // creation data
        out.controls.push_back(c);
    }
    // Truncated data is reported only here. Until then the reads return zeros, and the loop stays
    // bounded by the 16-bit control count.
    return !r.failed();
}

class VantrelExe : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Loading as a data file runs none of the program's code and resolves none of its imports,
        // so its resources can be read without starting it.
        module_.reset(LoadLibraryExW(wine_path(VANTREL_EXE_PATH).c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    }
    static void TearDownTestSuite() {
        module_.reset();
    }
    // A failed load stops each test before its body, so no test looks up resources in a null
    // module.
    void SetUp() override { ASSERT_TRUE(module_) << VANTREL_EXE_PATH; }

    // Returns an empty span for a missing resource, which callers check or parse as a failure. The
    // bytes belong to the module and need no release; the size has to come from SizeofResource,
    // since the data carries no end mark.
    static std::span<const std::byte> resource(const wchar_t* type, int id) {
        const HRSRC found = FindResourceW(module_.get(), MAKEINTRESOURCEW(id), type);
        if (found == nullptr) {
            return {};
        }
        const HGLOBAL loaded = LoadResource(module_.get(), found);
        const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
        if (data == nullptr) {
            return {};
        }
        return {static_cast<const std::byte*>(data), SizeofResource(module_.get(), found)};
    }

    // Records failures without stopping, so the caller still gets whatever was parsed and its
    // comparison adds more detail to the report.
    static DialogTemplate dialog(int id) {
        DialogTemplate parsed;
        const std::span<const std::byte> bytes = resource(RT_DIALOG, id);
        EXPECT_FALSE(bytes.empty()) << id;
        EXPECT_TRUE(parse_dialog(bytes, parsed)) << id;
        return parsed;
    }

    // Static because the suite functions that load and release it run without a fixture object.
    static inline test_support::UniqueModule module_;
};

constexpr DWORD kDialogStyle = 0x80C80040;  // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT
constexpr DWORD kText = 0x50020080;          // static: SS_LEFT | SS_NOPREFIX | WS_GROUP
constexpr DWORD kDefaultButton = 0x50030001;
constexpr DWORD kButton = 0x50010000;
constexpr DWORD kEdit = 0x50812080;
constexpr DWORD kIcon = 0x50000003;
// The expected tables give this id to every static text and icon. Extended templates store ids as
// 32 bits, so it is compared at full width.
constexpr DWORD kNoId = 0xFFFFFFFF;

struct ExpectedDialog {
    int id;
    const wchar_t* caption;
    short cx, cy;
    std::vector<Control> controls;
};

// Values shared by all four dialogs, such as style, font and position, are fixed here, and only
// what differs comes from the table.
void expect_dialog(const DialogTemplate& actual, const ExpectedDialog& expected) {
    SCOPED_TRACE(expected.id);
    EXPECT_EQ(actual.style, kDialogStyle);
    EXPECT_EQ(actual.ex_style, static_cast<DWORD>(WS_EX_CONTROLPARENT));
    EXPECT_EQ(actual.x, 0);
    EXPECT_EQ(actual.y, 0);
    EXPECT_EQ(actual.cx, expected.cx);
    EXPECT_EQ(actual.cy, expected.cy);
    EXPECT_EQ(actual.menu, L"");
    EXPECT_EQ(actual.window_class, L"");
    EXPECT_EQ(actual.title, expected.caption) << narrow(actual.title);
    EXPECT_EQ(actual.point_size, 9);
    EXPECT_EQ(actual.weight, 0);
    EXPECT_EQ(actual.italic, 0);
    EXPECT_EQ(actual.charset, 1);
    EXPECT_EQ(actual.font, L"Segoe UI");
    // Stops before the loop, which would otherwise index past the shorter list. The order counts
    // as well, since controls are compared by position.
    ASSERT_EQ(actual.controls.size(), expected.controls.size());
    for (std::size_t i = 0; i < expected.controls.size(); ++i) {
        SCOPED_TRACE(i);
        const Control& a = actual.controls[i];
        const Control& e = expected.controls[i];
        EXPECT_EQ(a.style, e.style) << std::hex << a.style;
        // Compared with a fixed zero, so the second column of the tables has no influence on the
        // result.
        EXPECT_EQ(a.ex_style, 0u);
        EXPECT_EQ(a.x, e.x);
        EXPECT_EQ(a.y, e.y);
        EXPECT_EQ(a.cx, e.cx);
        EXPECT_EQ(a.cy, e.cy);
        EXPECT_EQ(a.id, e.id);
        // Window class names do not depend on case, so a template that spells the class
        // differently still matches.
        EXPECT_EQ(lstrcmpiW(a.window_class.c_str(), e.window_class.c_str()), 0) << narrow(a.window_class);
        EXPECT_EQ(a.title, e.title) << narrow(a.title);
    }
}

// The first row is a static control whose title is the ordinal of icon 107, the same icon group
// whose image size is checked further down.
TEST_F(VantrelExe, about_template_103) {
    expect_dialog(dialog(103),
                  {103,
                   L"About Vantrel",
                   360,
                   164,
                   {
                       {kIcon, 0, 18, 18, 32, 32, kNoId, L"Static", L"#107"},
                       {kText, 0, 62, 17, 278, 13, kNoId, L"Static", L"Vantrel"},
                       {kText, 0, 62, 34, 278, 10, kNoId, L"Static", L"Version 1.0.0.3"},
                       {kText, 0, 18, 61, 322, 20, kNoId, L"Static",
                        L"Measures raw mouse movement and calibrates effective mouse DPI."},
                       {kText, 0, 18, 88, 322, 10, kNoId, L"Static", L"\u00A9 2026 The Vantrel authors"},
                       {kText, 0, 18, 106, 322, 10, kNoId, L"Static", VANTREL_EXPECTED_WEB_ADDRESS},
                       {kDefaultButton, 0, 278, 136, 64, 18, IDOK, L"Button", L"Close"},
                   }});
}

// The superscripts and the other texts are compared character by character, so any change of
// wording in the template needs the same change here.
TEST_F(VantrelExe, instructions_template_129) {
    expect_dialog(
        dialog(129),
        {129,
         L"Vantrel Instructions",
         420,
         328,
         {
             {kText, 0, 18, 16, 384, 13, kNoId, L"Static", L"Measurement mode"},
             {kText, 0, 18, 39, 384, 11, kNoId, L"Static",
              L"1. Accept the administrator permission prompt when the application starts."},
             {kText, 0, 18, 57, 384, 11, kNoId, L"Static", L"2. In Options, choose the ReferenceDPI and output Unit."},
             {kText, 0, 18, 75, 384, 11, kNoId, L"Static",
              L"3. Press the configured key to start. A new recording clears the previous measurement."},
             {kText, 0, 18, 93, 384, 20, kNoId, L"Static",
              L"4. Move the mouse. Measurement mode shows signed horizontal and vertical movement."},
             {kText, 0, 18, 120, 384, 11, kNoId, L"Static",
              L"5. Press the configured key again to stop. The final measurement remains visible."},
             {kText, 0, 18, 149, 384, 11, kNoId, L"Static", L"Calibration mode"},
             {kText, 0, 18, 167, 384, 11, kNoId, L"Static",
              L"1. Choose Mode > Calibration and set the known ruler distance in Options."},
             {kText, 0, 18, 185, 384, 20, kNoId, L"Static",
              L"2. Start recording, move the mouse once in a straight line by that distance, then stop."},
             {kText, 0, 18, 212, 384, 20, kNoId, L"Static",
              L"3. Calibrated DPI uses sqrt(dx\u00B2 + dy\u00B2) and does not change ReferenceDPI automatically."},
             {kText, 0, 18, 244, 384, 20, kNoId, L"Static",
              L"Keep the mouse still while pressing the recording key. Starting and stopping use different sounds."},
             {kDefaultButton, 0, 338, 300, 64, 18, IDOK, L"Button", L"Close"},
         }});
}

// The right edges line up: the edit field ends at 18 + 234 = 252, and so does Cancel at 188 + 64.
// A change of width therefore touches several rows.
TEST_F(VantrelExe, custom_reference_dpi_template_130) {
    expect_dialog(dialog(130), {130,
                                L"Custom Reference DPI",
                                270,
                                112,
                                {
                                    {kText, 0, 18, 16, 234, 12, kNoId, L"Static", L"Enter a Reference DPI from 1 to 999999:"},
                                    {kEdit, 0, 18, 38, 234, 18, 1000, L"Edit", L""},
                                    {kDefaultButton, 0, 118, 78, 64, 18, IDOK, L"Button", L"OK"},
                                    {kButton, 0, 188, 78, 64, 18, IDCANCEL, L"Button", L"Cancel"},
                                }});
}

// Laid out like the DPI dialog but 20 units wider, so the edit field and Cancel both end at 272.
// Its edit field has id 1001, where the other dialog uses 1000.
TEST_F(VantrelExe, custom_calibration_distance_template_131) {
    expect_dialog(dialog(131),
                  {131,
                   L"Custom Calibration Distance",
                   290,
                   112,
                   {
                       {kText, 0, 18, 16, 254, 12, kNoId, L"Static", L"Enter a calibration distance from 10 to 1000 cm:"},
                       {kEdit, 0, 18, 38, 254, 18, 1001, L"Edit", L""},
                       {kDefaultButton, 0, 138, 78, 64, 18, IDOK, L"Button", L"OK"},
                       {kButton, 0, 208, 78, 64, 18, IDCANCEL, L"Button", L"Cancel"},
                   }});
}

struct IconEntry {
    int width;
    int height;
    WORD bit_count;
    WORD id;
};

#pragma pack(push, 2)
// Read straight from the file, so the layout must match it byte for byte. Packing to 2 puts id at
// offset 12 and makes the struct 14 bytes; default packing would round it up to 16, and every
// entry after the first would be read from the wrong place.
struct GroupIconEntry {
    BYTE width;
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bit_count;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

std::vector<IconEntry> group_icon(std::span<const std::byte> bytes) {
    std::vector<IconEntry> entries;
    Reader r(bytes);
    r.read<WORD>();
    // The second word of the header is the resource type, and 1 means icon. Empty or foreign data
    // yields no entries, which the caller's size check catches.
    if (r.read<WORD>() != 1) {
        return entries;
    }
    const WORD count = r.read<WORD>();
    for (WORD i = 0; i < count && !r.failed(); ++i) {
        const auto e = r.read<GroupIconEntry>();
        // One byte cannot hold 256, so the format stores that size as 0. A stored 128 or 32 is
        // taken as it is.
        entries.push_back({e.width == 0 ? 256 : e.width, e.height == 0 ? 256 : e.height, e.bit_count, e.id});
    }
    return entries;
}

TEST_F(VantrelExe, icons_107_and_108_hold_one_32_bit_image_each) {
    struct Case {
        int id;
        int size;
    };
    for (const Case c : {Case{107, 128}, Case{108, 32}}) {
        SCOPED_TRACE(c.id);
        // The group only lists its images. The id in its entry leads to the separate RT_ICON
        // resource that holds the pixels.
        const std::vector<IconEntry> entries = group_icon(resource(RT_GROUP_ICON, c.id));
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].width, c.size);
        EXPECT_EQ(entries[0].height, c.size);
        EXPECT_EQ(entries[0].bit_count, 32);
        // The image itself: a bitmap header with 32 bits per pixel and the stated size.
        const std::span<const std::byte> image = resource(RT_ICON, entries[0].id);
        // Guards the copy of the header below, and also catches an image id that leads to no
        // resource.
        ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER));
        BITMAPINFOHEADER header{};
        std::memcpy(&header, image.data(), sizeof(header));
        EXPECT_EQ(header.biWidth, c.size);
        EXPECT_EQ(header.biHeight, 2 * c.size);  // colour and mask
        EXPECT_EQ(header.biBitCount, 32);
        EXPECT_NE(LoadImageW(module_.get(), MAKEINTRESOURCEW(c.id), IMAGE_ICON, c.size, c.size, 0), nullptr);
    }
}

TEST_F(VantrelExe, version_block_says_1_0_0_3) {
    const std::span<const std::byte> bytes = resource(RT_VERSION, 1);
    ASSERT_FALSE(bytes.empty());
    // Compared as raw bytes in memory order, so it matches the little-endian value in the block.
    const DWORD signature = 0xFEEF04BD;
    const std::byte* found = nullptr;
    // The fixed part starts on a 4-byte boundary, so steps of 4 cannot miss it. The bound keeps
    // room for the whole structure, which makes the copy after the loop stay inside the data.
    for (std::size_t i = 0; i + sizeof(VS_FIXEDFILEINFO) <= bytes.size(); i += 4) {
        if (std::memcmp(bytes.data() + i, &signature, sizeof(signature)) == 0) {
            found = bytes.data() + i;
            break;
        }
    }
    ASSERT_NE(found, nullptr);
    VS_FIXEDFILEINFO info{};
    std::memcpy(&info, found, sizeof(info));
    // Each half packs two 16-bit numbers: 1.0 gives 1 << 16 | 0 = 0x00010000, and 0.3 gives 0 <<
    // 16 | 3 = 0x00000003.
    EXPECT_EQ(info.dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(info.dwFileVersionLS, 0x00000003u);
    EXPECT_EQ(info.dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(info.dwProductVersionLS, 0x00000003u);
    EXPECT_EQ(info.dwFileType, static_cast<DWORD>(VFT_APP));

    // The length is passed explicitly because the block is full of zero words. A string built up
    // to the first zero would end long before the texts searched for.
    const std::wstring block(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    for (const wchar_t* text : {L"FileVersion", L"ProductVersion", L"1.0.0.3", L"Vantrel"}) {
        EXPECT_NE(block.find(text), std::wstring::npos) << narrow(text);
    }
}

TEST_F(VantrelExe, manifest_asks_for_administrator_per_monitor_v2_segment_heap_and_common_controls_6) {
    const std::span<const std::byte> bytes = resource(RT_MANIFEST, 1);
    ASSERT_FALSE(bytes.empty());
    // Resource data has no guaranteed terminator, so the size decides where the text ends.
    const std::string manifest(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // These are plain text searches, not XML parsing. Attribute order, quotes and spacing must
    // match exactly, so reformatting the manifest breaks the test even when its meaning stays the
    // same.
    for (const char* text : {
             R"(<assemblyIdentity type="win32" name="Vantrel" version="1.0.0.3" processorArchitecture="amd64"/>)",
             R"(<requestedExecutionLevel level="requireAdministrator" uiAccess="false"/>)",
             R"(<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2</dpiAwareness>)",
             R"(<heapType xmlns="http://schemas.microsoft.com/SMI/2020/WindowsSettings">SegmentHeap</heapType>)",
             R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")",
         }) {
        EXPECT_NE(manifest.find(text), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace vantrel
