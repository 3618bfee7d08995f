// Device names and the Device and Trace cells of a pass.
#include "core/device_names.h"
#include "core/pass_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel {
namespace {

TEST(DeviceNames, a_device_is_named_by_its_product_else_its_ids_else_its_interface_name) {
    struct Case {
        const char* what;
        std::uint64_t handle;
        std::wstring product;
        std::wstring name;
        std::wstring label;
    };
    // The order of the cases is the order of preference. Ids count only when both are whole: in
    // VID_12G4 the G is no hex digit, so the good PID beside it is not used and the interface name
    // stands. Ids are written in capitals with the VID first, however the name has them. Handle 0
    // outranks even a product string.
    const Case cases[] = {
        {"product string", 0x10003, L"Wine HID mouse", L"\\\\?\\HID#VID_845E&PID_0001#0&0000&0&0#{378de44c}",
         L"Wine HID mouse"},
        {"ids from the name", 0x10003, L"", L"\\\\?\\HID#VID_046d&PID_c08b&MI_00#7&1a2b#{378de44c}",
         L"VID 046D PID C08B"},
        {"ids in any order and case", 0x10003, L"", L"\\\\?\\hid#pid_00ff&vid_1b1c#x", L"VID 1B1C PID 00FF"},
        {"a VID without four hex digits does not count", 0x10003, L"", L"\\\\?\\ACPI#VID_12G4&PID_0001",
         L"\\\\?\\ACPI#VID_12G4&PID_0001"},
        {"no ids: the interface name", 0x10003, L"", L"\\\\?\\ACPI#PNP0F13#4&2f94427b&0", L"\\\\?\\ACPI#PNP0F13#4&2f94427b&0"},
        {"nothing known", 0x10003, L"", L"", L"Unknown device"},
        {"handle 0 is software's input", 0, L"Wine HID mouse", L"\\\\?\\HID#VID_845E&PID_0001", L"Injected input"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(std::wstring(device_label(c.handle, c.product, c.name).view()), c.label);
    }
}

TEST(DeviceNames, the_device_cell_names_one_device_or_says_mixed_and_notes_absolute_input) {
    DeviceLabels labels;
    labels.names[0] = device_label(1, L"Wine HID mouse", L"");
    // Devices that share one index also share its bit in a pass, so the label stored here has to
    // do for them together.
    labels.names[kOtherDevices] = device_label(9, kOtherDevicesName, L"");
    struct Case {
        const char* what;
        std::uint16_t devices;
        bool absolute;
        std::wstring cell;
    };
    // Each set bit of devices stands for one index: a single bit gives that index's label, two or
    // more give "Mixed devices". The shared index is bit 8 and, alone, counts as one device. The
    // note on absolute input follows either form.
    const Case cases[] = {
        {"one device", 0b1, false, L"Wine HID mouse"},
        {"one device and absolute input", 0b1, true, L"Wine HID mouse, absolute input ignored"},
        {"two devices", 0b11, false, L"Mixed devices"},
        {"two devices and absolute input", 0b1'0000'0001, true, L"Mixed devices, absolute input ignored"},
        {"the shared index", 0b1'0000'0000, false, L"Other devices"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pass pass;
        pass.devices = c.devices;
        pass.absolute_ignored = c.absolute;
        EXPECT_EQ(std::wstring(device_cell(pass, labels).view()), c.cell);
        // The row of the pass table must carry the same cell, so a change made in only one of the
        // two places fails here.
        EXPECT_EQ(std::wstring(format_pass_row(pass, 800, OutputUnit::cm, labels).device.view()), c.cell);
    }
}

TEST(DeviceNames, the_trace_cell_says_how_much_of_the_trace_is_kept) {
    struct Case {
        TraceKeep keep;
        std::uint32_t samples;
        std::wstring cell;
    };
    // Only a kept trace shows its number of samples, with the singular for 1. A cut trace says so
    // and hides its 262144, and a pass without a trace leaves the cell empty.
    const Case cases[] = {{TraceKeep::kept, 1, L"1 sample"},
                          {TraceKeep::kept, 2048, L"2048 samples"},
                          {TraceKeep::cut, 262144, L"cut"},
                          {TraceKeep::dropped, 0, L"dropped"},
                          {TraceKeep::none, 0, L""}};
    for (const Case& c : cases) {
        Pass pass;
        pass.trace = c.keep;
        pass.trace_samples = c.samples;
        EXPECT_EQ(std::wstring(format_trace_cell(pass).view()), c.cell);
    }
}

TEST(DeviceNames, a_tab_or_line_break_in_a_name_does_not_split_a_copied_row) {
    DeviceLabels labels;
    labels.names[0] = device_label(1, L"Odd\tname\r\nhere", L"");
    Pass pass;
    pass.number = 1;
    pass.devices = 0b1;
    const std::optional<std::wstring> copy = format_copy_text(std::span(&pass, 1), 800, OutputUnit::cm, labels);
    ASSERT_TRUE(copy);
    // Each of the three characters turns into a space of its own, so the tab gives one and the
    // line break two. The surrounding tabs in the search text prove that the name still fills a
    // single cell.
    EXPECT_NE(copy->find(L"\tOdd name  here\t"), std::wstring::npos);
    const std::optional<std::string> csv = format_csv(std::span(&pass, 1), 800, OutputUnit::cm, labels);
    ASSERT_TRUE(csv);
    // CSV has quotes for this purpose, so here the name keeps its tab and line break, unlike in
    // the copied text.
    EXPECT_NE(csv->find(",\"Odd\tname\r\nhere\","), std::string::npos) << "kept whole inside quotes";
}

}  // namespace
}  // namespace vantrel
