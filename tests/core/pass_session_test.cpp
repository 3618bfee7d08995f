/*
 * Drives one PassSession through changes and compares the pass list, the revision and the summary
 * text after them. Passes enter through the session's store, while the summary is asked for with
 * settings that the caller hands in each time. The summary therefore has to follow the stored
 * passes, the settings and the device names, though of these only the passes move the revision
 * here; the choice to count flagged passes moves it too. The steps inside a test share one
 * session, so their order is part of what is expected.
 */
#include "core/pass_session.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/pass_cases.h"

namespace vantrel {
namespace {

using test::calibration_pass;
using test::text_of;

// Sets the flags and nothing else on top of calibration_pass. In the steps below that is enough to
// keep the pass out of the mean while it stays in the list.
Pass flagged_pass(double dpi, std::uint8_t flag) {
    Pass p = calibration_pass(dpi);
    p.judgement.flags = flag;
    return p;
}

// The reference DPI set here is the "800 DPI" that opens the calibration summaries; it takes no
// part in the mean.
AppSettings calibration_settings() {
    AppSettings s = default_settings();
    s.mode = MeasureMode::calibration;
    s.reference_dpi = 800;
    s.unit = OutputUnit::cm;
    return s;
}

std::vector<std::uint32_t> numbers_of(const PassSession& session) {
    std::vector<std::uint32_t> numbers;
    for (const Pass& pass : session.list()) numbers.push_back(pass.number);
    return numbers;
}

// Each change, made one after the other on one session: the list, whether the revision moved,
// and the summary line read afterwards, never a stale one.
TEST(PassSession, every_change_moves_one_revision_and_the_list_and_summary_follow) {
    // One change with the state expected right after it. The change is a plain function pointer,
    // so its lambda can capture nothing and works on the session alone.
    struct Step {
        const char* name;
        void (*change)(PassSession&);
        std::vector<std::uint32_t> list;
        bool moves;
        const wchar_t* summary;
    };
    // Each row builds on the ones before it, so a row moved or removed changes the numbers
    // expected later. With 1600 and 1602 the standard deviation is 1.414, divided by the root of 2
    // that is 1, and Student's t for one degree of freedom gives ± 12.71. Counting 1500 as well
    // gives a mean of 1567.33 and ± 144.89. Numbers are not handed out again: after the clear the
    // next pass is 4, not 1.
    const Step steps[] = {
        {"add", [](PassSession& s) { s.store().add(calibration_pass(1600)); }, {1}, true,
         L"800 DPI \u00B7 1 pass \u00B7 1600.00 DPI"},
        {"add a flagged pass", [](PassSession& s) { s.store().add(flagged_pass(1500, kFlagPaused)); }, {2, 1}, true,
         L"800 DPI \u00B7 1 of 2 passes \u00B7 1600.00 DPI"},
        {"add another", [](PassSession& s) { s.store().add(calibration_pass(1602)); }, {3, 2, 1}, true,
         L"800 DPI \u00B7 2 of 3 passes \u00B7 1601.00 \u00B1 12.71 DPI (95 %)"},
        {"include flagged", [](PassSession& s) { s.set_include_flagged(true); }, {3, 2, 1}, true,
         L"800 DPI \u00B7 3 passes \u00B7 1567.33 \u00B1 144.89 DPI (95 %)"},
        {"include flagged again", [](PassSession& s) { s.set_include_flagged(true); }, {3, 2, 1}, false,
         L"800 DPI \u00B7 3 passes \u00B7 1567.33 \u00B1 144.89 DPI (95 %)"},
        {"leave flagged out", [](PassSession& s) { s.set_include_flagged(false); }, {3, 2, 1}, true,
         L"800 DPI \u00B7 2 of 3 passes \u00B7 1601.00 \u00B1 12.71 DPI (95 %)"},
        {"delete the flagged one",
         [](PassSession& s) {
             const std::uint32_t numbers[] = {2};
             s.store().remove(numbers);
         },
         {3, 1}, true, L"800 DPI \u00B7 2 passes \u00B7 1601.00 \u00B1 12.71 DPI (95 %)"},
        {"delete a number not there",
         [](PassSession& s) {
             const std::uint32_t numbers[] = {99};
             s.store().remove(numbers);
         },
         {3, 1}, false, L"800 DPI \u00B7 2 passes \u00B7 1601.00 \u00B1 12.71 DPI (95 %)"},
        {"clear", [](PassSession& s) { s.store().clear(); }, {}, true, L""},
        {"add after a clear", [](PassSession& s) { s.store().add(calibration_pass(1600)); }, {4}, true,
         L"800 DPI \u00B7 1 pass \u00B7 1600.00 DPI"},
    };
    const auto session = std::make_unique<PassSession>(64);
    const AppSettings settings = calibration_settings();
    for (const Step& step : steps) {
        // Read before each change, so a step is compared with the state the previous step left.
        // Only a difference is looked for, not its size.
        const std::uint64_t before = session->revision();
        step.change(*session);
        EXPECT_EQ(session->revision() != before, step.moves) << step.name;
        EXPECT_EQ(numbers_of(*session), step.list) << step.name;
        EXPECT_EQ(text_of(session->summary(settings, false)), step.summary) << step.name;
    }
}

// The summary is made for the settings it is asked with, and says why nothing was kept after a
// recording of absolute input alone; neither moves the revision.
TEST(PassSession, the_summary_follows_the_settings_and_absolute_input_without_a_new_revision) {
    const auto session = std::make_unique<PassSession>(64);
    session->store().add(calibration_pass(1600));
    const std::uint64_t revision = session->revision();
    AppSettings settings = calibration_settings();
    // The summary is an owned string here because one expected text is built at run time by
    // absolute_input_summary and has to outlive that call.
    struct Case {
        const char* name;
        MeasureMode mode;
        bool absolute_only;
        std::wstring summary;
    };
    const Case cases[] = {
        {"calibration", MeasureMode::calibration, false, L"800 DPI \u00B7 1 pass \u00B7 1600.00 DPI"},
        {"measurement has none", MeasureMode::measurement, false, L""},
        {"absolute input alone", MeasureMode::calibration, true, text_of(absolute_input_summary())},
        {"calibration again", MeasureMode::calibration, false, L"800 DPI \u00B7 1 pass \u00B7 1600.00 DPI"},
    };
    // The last case repeats the first, which shows that the text for absolute input does not stick
    // once the caller stops asking for it.
    for (const Case& c : cases) {
        settings.mode = c.mode;
        EXPECT_EQ(text_of(session->summary(settings, c.absolute_only)), c.summary) << c.name;
    }
    EXPECT_EQ(session->revision(), revision);
}

// Devices are named after their first pass is stored, without a revision: the calibration line,
// which may name one, follows the names.
TEST(PassSession, the_calibration_summary_names_the_device_once_it_has_its_name) {
    const auto session = std::make_unique<PassSession>(64);
    // The mask has one bit per device, the lowest for device 1. Each pass comes from another
    // device, and the summary covers the newest pass's device alone: "1 pass", not 2.
    for (const std::uint64_t device : {0b1u, 0b10u}) {
        Pass p = calibration_pass(810);
        p.devices = device;
        p.reference_dpi = 800;
        session->store().add(p);
    }
    const AppSettings settings = calibration_settings();
    EXPECT_EQ(text_of(session->summary(settings, false)),
              L"800 DPI \u00B7 Unknown device (2) \u00B7 1 pass \u00B7 810.00 DPI");
    const std::uint64_t revision = session->revision();
    KnownDevices& known = session->devices();
    // Slot 0 belongs to device 1, so the pass with mask 0b10 takes its name from slot 1. A summary
    // kept by revision alone would still read "Unknown device (2)" after this.
    known.labels.names[0] = device_label(1, L"Wine HID mouse", L"");
    known.labels.names[1] = device_label(2, L"Office mouse", L"");
    known.named = 2;
    EXPECT_EQ(session->revision(), revision);
    EXPECT_EQ(text_of(session->summary(settings, false)), L"800 DPI \u00B7 Office mouse \u00B7 1 pass \u00B7 810.00 DPI");
}

TEST(PassSession, finds_a_listed_pass_by_number_and_nothing_for_one_gone) {
    const auto session = std::make_unique<PassSession>(64);
    session->store().add(calibration_pass(1600));
    session->store().add(calibration_pass(1700));
    ASSERT_NE(session->find(2), nullptr);
    // The two passes differ in DPI, so equal values show that number 2 found the second pass and
    // not just some pass.
    EXPECT_DOUBLE_EQ(calibrated_dpi(*session->find(2)), calibrated_dpi(calibration_pass(1700)));
    const std::uint32_t gone[] = {2};
    session->store().remove(gone);
    EXPECT_EQ(session->find(2), nullptr);
    EXPECT_NE(session->find(1), nullptr);
}

}  // namespace
}  // namespace vantrel
