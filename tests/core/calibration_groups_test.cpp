// Calibration groups: one per device and reference DPI, newest first, each judged on its own.
#include "core/calibration_groups.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/pass_cases.h"

namespace vantrel {
namespace {

using test::calibration_pass;
using test::flagged_with;
using test::set_device;
using test::grouped_pass;
using test::text_of;

// 0 and 2 are two mice of one model; 3 is device 0 again, read back from a file under the name
// it had then; 4 is input that software sent (no interface name).
DeviceLabels labels() {
    DeviceLabels l;
    set_device(l, 0, L"Wine HID mouse", L"\\\\?\\HID#VID_0001&PID_0001#1");
    set_device(l, 1, L"Office mouse", L"\\\\?\\HID#VID_0002&PID_0002#1");
    set_device(l, 2, L"Wine HID mouse", L"\\\\?\\HID#VID_0001&PID_0001#2");
    set_device(l, 3, L"VID 0001 PID 0001", L"\\\\?\\HID#VID_0001&PID_0001#1");
    // Handle 0 is what makes device_label answer "Injected input" here; with another handle and
    // both names empty it would answer "Unknown device".
    l.names[4] = device_label(0, L"", L"");
    return l;
}

// What one built group must show. numbers lists its passes newest first and must not be empty,
// because expect_groups takes front() of it. counted may be smaller than the list when flagged
// passes are left out; mean is read only when counted is above zero, and deviation is a percentage
// of reference_dpi.
struct ExpectedGroup {
    std::uint8_t device;
    std::int32_t reference_dpi;
    std::vector<std::uint32_t> numbers;
    std::uint32_t counted;
    double mean;
    std::optional<double> deviation;
    std::wstring label;
};

// Builds a table from passes that are given newest first and compares it group by group, so the
// order of expected matters as much as its content. current_reference_dpi is the DPI chosen now,
// which differs from the one stored with each pass.
void expect_groups(const std::vector<Pass>& passes, bool include_flagged, const std::vector<ExpectedGroup>& expected,
                   std::int32_t current_reference_dpi = 800) {
    const auto groups = std::make_unique<CalibrationGroups>();
    groups->build(passes, labels(), current_reference_dpi, include_flagged);
    // Has to be an ASSERT: the loop below indexes groups() by the length of expected, and a
    // shorter table would be read past its end.
    ASSERT_EQ(groups->size(), expected.size());
    for (std::size_t g = 0; g < expected.size(); ++g) {
        SCOPED_TRACE(g);
        const CalibrationGroup& group = groups->groups()[g];
        const ExpectedGroup& e = expected[g];
        EXPECT_EQ(group.key, (CalibrationGroupKey{e.device, e.reference_dpi}));
        const std::span<const std::uint32_t> numbers = groups->numbers(group);
        EXPECT_EQ(std::vector<std::uint32_t>(numbers.begin(), numbers.end()), e.numbers);
        EXPECT_EQ(group.newest_number, e.numbers.front());
        EXPECT_EQ(group.passes(), e.numbers.size());
        EXPECT_EQ(group.counted(), e.counted);
        if (e.counted > 0) {
            EXPECT_NEAR(group.statistics.all.mean, e.mean, 1e-9);
        }
        // Both must have a deviation or both must lack one, checked with ASSERT so that the
        // dereference below cannot touch an empty optional when only the expectation holds a
        // value.
        ASSERT_EQ(group.deviation_percent.has_value(), e.deviation.has_value());
        if (e.deviation) {
            EXPECT_NEAR(*group.deviation_percent, *e.deviation, 1e-9);
        }
        EXPECT_EQ(text_of(calibration_group_label(group, labels())), e.label);
        // The two lookups must agree with the position in the table: find goes from a key to the
        // index, group_of from a pass number to the same index.
        EXPECT_EQ(groups->find(group.key), std::optional<std::size_t>(g));
        for (const std::uint32_t n : e.numbers) EXPECT_EQ(groups->group_of(n), std::optional<std::size_t>(g));
    }
}

// Four passes at 800 and four at 1600 from two mice, interleaved: pooled they would read about
// 1200 DPI with a spread of a third; each group reads its own, against its own reference DPI.
TEST(CalibrationGroups, two_devices_at_two_reference_dpis_are_four_groups_newest_first) {
    // The newest member places its group: passes 8, 7, 6 and 5 each open one, which gives the
    // order of the four. Passes 8 and 1 average (1620 + 1600) / 2 = 1610, and 10 / 1600 is a
    // deviation of 0.625 %.
    const std::vector<Pass> passes{
        grouped_pass(8, 1620, 1, 1600), grouped_pass(7, 1610, 0, 1600), grouped_pass(6, 813, 0, 800), grouped_pass(5, 790, 1, 800),
        grouped_pass(4, 1590, 0, 1600), grouped_pass(3, 809, 0, 800),   grouped_pass(2, 794, 1, 800), grouped_pass(1, 1600, 1, 1600),
    };
    expect_groups(passes, false,
                  {
                      {1, 1600, {8, 1}, 2, 1610, 0.625, L"Office mouse"},
                      {0, 1600, {7, 4}, 2, 1600, 0.0, L"Wine HID mouse"},
                      {0, 800, {6, 3}, 2, 811, 1.375, L"Wine HID mouse"},
                      {1, 800, {5, 2}, 2, 792, -1.0, L"Office mouse"},
                  });
    // The reference DPI chosen now changes no group: each keeps the one of its stops.
    expect_groups(passes, false,
                  {
                      {1, 1600, {8, 1}, 2, 1610, 0.625, L"Office mouse"},
                      {0, 1600, {7, 4}, 2, 1600, 0.0, L"Wine HID mouse"},
                      {0, 800, {6, 3}, 2, 811, 1.375, L"Wine HID mouse"},
                      {1, 800, {5, 2}, 2, 792, -1.0, L"Office mouse"},
                  },
                  400);
}

TEST(CalibrationGroups, a_device_is_its_interface_name_and_repeated_labels_are_numbered) {
    struct Case {
        const char* name;
        std::vector<Pass> passes;
        std::vector<ExpectedGroup> groups;
    };
    // The "(2)" follows the device index, not recency: in the first case index 2 has the newest
    // pass and still takes the number, while index 0 keeps the plain label. It appears only when
    // both devices have a group. Indexes 0 and 3 share an interface name, so their passes fall
    // under key 0 and average (801 + 803) / 2 = 802, or 0.25 % above 800.
    const Case cases[] = {
        {"two mice of one model",
         {grouped_pass(3, 801, 2, 800), grouped_pass(2, 799, 0, 800), grouped_pass(1, 803, 2, 800)},
         {{2, 800, {3, 1}, 2, 802, 0.25, L"Wine HID mouse (2)"}, {0, 800, {2}, 1, 799, -0.125, L"Wine HID mouse"}}},
        {"the second mouse alone keeps the plain label",
         {grouped_pass(1, 801, 2, 800)},
         {{2, 800, {1}, 1, 801, 0.125, L"Wine HID mouse"}}},
        {"one device under two indexes, named by the lower",
         {grouped_pass(2, 801, 3, 800), grouped_pass(1, 803, 0, 800)},
         {{0, 800, {2, 1}, 2, 802, 0.25, L"Wine HID mouse"}}},
        {"injected input and a pass that names no device",
         {grouped_pass(2, 800, 4, 800), calibration_pass(810)},
         {{4, 800, {2}, 1, 800, 0.0, L"Injected input"}, {kNoDevice, 800, {0}, 1, 810, 1.25, L"Unknown device"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_groups(c.passes, false, c.groups);
    }
}

// Flagged passes stay in their group, counted only when asked; passes that say nothing of one
// mouse's DPI join no group, asked or not.
TEST(CalibrationGroups, flagged_passes_count_when_asked_and_the_others_never_join) {
    Pass nudge = grouped_pass(7, 38, 0, 800);
    // One report fewer than the minimum, so this sits right at the edge of being accepted; a
    // change of the comparison from "less than" to "at most" would not show here, but a lower
    // limit would.
    nudge.report_count = kMinRateReports - 1;
    Pass back = grouped_pass(6, 800, 0, 800);
    // A movement that ended where it began: the totals and the length are cleared together so that
    // the pass stays consistent, and with no net distance there is no DPI to derive from it.
    back.total_x = back.total_y = back.length = 0.0;
    Pass mixed = grouped_pass(5, 700, 0, 800);
    // Bits 0 and 1 are both set, so two mice moved during this one pass and its counts belong to
    // neither.
    mixed.devices = 0b11;
    Pass measured = grouped_pass(4, 900, 0, 800);
    measured.mode = MeasureMode::measurement;
    const std::vector<Pass> passes{nudge,
                                   back,
                                   mixed,
                                   measured,
                                   flagged_with(grouped_pass(3, 1700, 1, 1600)),
                                   flagged_with(grouped_pass(2, 1500, 1, 1600), kFlagSpike),
                                   grouped_pass(1, 810, 0, 800)};
    struct Case {
        bool include_flagged;
        std::vector<ExpectedGroup> groups;
    };
    // With flagged passes left out, the 1600 group still exists and still lists passes 3 and 2,
    // but it counts none and so has no deviation. Counted, they average (1700 + 1500) / 2 = 1600,
    // a deviation of zero. The 800 group reads the same both times.
    const Case cases[] = {
        {false, {{1, 1600, {3, 2}, 0, 0, std::nullopt, L"Office mouse"}, {0, 800, {1}, 1, 810, 1.25, L"Wine HID mouse"}}},
        {true, {{1, 1600, {3, 2}, 2, 1600, 0.0, L"Office mouse"}, {0, 800, {1}, 1, 810, 1.25, L"Wine HID mouse"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.include_flagged);
        expect_groups(passes, c.include_flagged, c.groups);
        const auto groups = std::make_unique<CalibrationGroups>();
        groups->build(passes, labels(), 800, c.include_flagged);
        // Three and not four: nudge, back and mixed are calibration passes without a group, while
        // measured is in another mode and is not reckoned among the calibration passes at all.
        EXPECT_EQ(groups->in_no_group(), 3u);
        EXPECT_EQ(groups->devices(), 2u);
        for (const std::uint32_t never : {7u, 6u, 5u, 4u}) EXPECT_FALSE(groups->group_of(never)) << never;
    }
    // The same count taken straight from the passes, without a table; the two ways must not drift
    // apart.
    EXPECT_EQ(calibration_passes_in_no_group(passes), 3u);
    for (const Pass& p : {nudge, back, mixed, measured}) EXPECT_FALSE(calibration_group_key(p, labels(), 800));
}

// A group of one pass has a mean and a deviation but no spread or interval.
TEST(CalibrationGroups, a_group_of_one_pass_has_no_spread) {
    // The last argument is the direction in degrees: 90 makes the pass vertical, which is why
    // y_axis holds it below and x_axis stays empty. The group is judged at the pass's own 1600,
    // not at the 800 given to build: 12 / 1600 is 0.75 %.
    const std::vector<Pass> passes{grouped_pass(1, 1612, 0, 1600, 90)};
    const auto groups = std::make_unique<CalibrationGroups>();
    groups->build(passes, labels(), 800, false);
    ASSERT_EQ(groups->size(), 1u);
    const CalibrationStatistics& s = groups->groups()[0].statistics;
    EXPECT_EQ(s.all.n, 1u);
    // A sample standard deviation divides by n - 1, which is zero for one pass, so both it and the
    // interval built on it must be absent and not zero.
    EXPECT_FALSE(s.all.standard_deviation);
    EXPECT_FALSE(s.all.interval_95());
    EXPECT_EQ(s.y_axis.n, 1u);
    EXPECT_EQ(s.x_axis.n, 0u);
    ASSERT_TRUE(groups->groups()[0].deviation_percent);
    EXPECT_NEAR(*groups->groups()[0].deviation_percent, 0.75, 1e-9);
}

// One group found without the table: the chosen one while it has passes, else the newest; at a
// reference DPI, the newest there and how many devices have a group there.
TEST(CalibrationGroups, the_shown_group_and_the_groups_at_a_reference_dpi) {
    const std::vector<Pass> passes{grouped_pass(4, 1620, 1, 1600), grouped_pass(3, 813, 2, 800), grouped_pass(2, 809, 0, 800),
                                   grouped_pass(1, 811, 2, 800)};
    // Reduces a found group to its key, and no group to nullopt, so that the checks below can
    // compare against a key directly.
    const auto key_of = [](const std::optional<CalibrationGroup>& g) {
        return g ? std::optional<CalibrationGroupKey>(g->key) : std::nullopt;
    };
    using Key = CalibrationGroupKey;
    EXPECT_EQ(key_of(shown_calibration_group(passes, labels(), 800, false)), (Key{1, 1600}));
    EXPECT_EQ(key_of(shown_calibration_group(passes, labels(), 800, false, Key{0, 800})), (Key{0, 800}));
    // Device 1 has passes only at 1600, so the key {1, 400} matches nothing and the choice falls
    // back to the group of pass 4, the newest.
    EXPECT_EQ(key_of(shown_calibration_group(passes, labels(), 800, false, Key{1, 400})), (Key{1, 1600}))
        << "a chosen group that has gone";
    const std::optional<CalibrationGroup> second = shown_calibration_group(passes, labels(), 800, false, Key{2, 800});
    ASSERT_TRUE(second);
    // Device 0 has a group with the same label, so device 2 is the second of that name even though
    // only one group is returned. Its mean comes from passes 3 and 1: (813 + 811) / 2 = 812.
    EXPECT_EQ(second->repeat, 2);
    EXPECT_EQ(second->passes(), 2u);
    EXPECT_NEAR(second->statistics.all.mean, 812, 1e-9);

    // Pass 4 is newer but was made at 1600, so pass 3 of device 2 leads at 800. Device 2 has two
    // passes there and is counted once, which with device 0 makes two.
    const GroupsAtReference at_800 = calibration_groups_at(passes, labels(), 800, false);
    EXPECT_EQ(key_of(at_800.newest), (Key{2, 800}));
    EXPECT_EQ(at_800.devices, 2u);
    const GroupsAtReference at_1600 = calibration_groups_at(passes, labels(), 1600, false);
    EXPECT_EQ(key_of(at_1600.newest), (Key{1, 1600}));
    EXPECT_EQ(at_1600.devices, 1u);
    // A DPI without passes gives an empty newest, and an empty list of passes gives no shown
    // group; callers have to test for both.
    EXPECT_FALSE(calibration_groups_at(passes, labels(), 400, false).newest);
    EXPECT_FALSE(shown_calibration_group({}, labels(), 800, false));
}

}  // namespace
}  // namespace vantrel
