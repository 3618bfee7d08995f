// Calibration passes grouped by device and reference DPI. Pure; UI thread.
#include "core/calibration_groups.h"

#include <algorithm>

#include "core/text_fields.h"

namespace vantrel {

namespace {

// Sorts calibration passes into groups by device and reference DPI and works out the statistics of
// each. Device labels are first reduced to identities, then key_of decides whether a pass joins a
// group and which one. CalibrationGroups::build fills a table of all groups, while group_alone
// collects a single group for callers without that table; both go through complete and repeat_of,
// so their figures and numbering agree. Passes have to arrive newest first, because the first
// member met is taken as the newest. The table's lookups describe the passes of the last build.
constexpr std::uint16_t kNoGroup = 0xFFFF;
// Group positions and pass indexes are held in 16 bits; this keeps each of them below the marker.
static_assert(CalibrationGroups::kCapacity < kNoGroup);

// Per device index, the lowest index of the same device: one interface name is one device.
using DeviceIdentities = std::array<std::uint8_t, kDeviceSlots>;

// The scan stops at the lowest earlier slot with an equal name, which already holds its own index.
// Interfaces A, B, A and an empty one give 0, 1, 0, 3.
DeviceIdentities identities_of(const DeviceLabels& labels) noexcept {
    DeviceIdentities ids{};
    for (std::size_t i = 0; i < kDeviceSlots; ++i) {
        ids[i] = static_cast<std::uint8_t>(i);
        const std::wstring_view interface = labels.interfaces[i].view();
        // Empty names compare equal, so without this all devices lacking an interface name would
        // merge into one.
        if (interface.empty()) continue;
        for (std::size_t j = 0; j < i; ++j) {
            if (labels.interfaces[j].view() == interface) {
                ids[i] = ids[j];
                break;
            }
        }
    }
    return ids;
}

// A pass for which only_device gives nothing keeps kNoDevice, so such passes form groups of their
// own, one per reference DPI. The index from only_device is used unchecked and has to be below
// kDeviceSlots.
std::optional<CalibrationGroupKey> key_of(const Pass& pass, const DeviceIdentities& ids,
                                          std::int32_t current_reference_dpi) noexcept {
    if (pass.mode != MeasureMode::calibration || never_in_calibration_statistics(pass)) return std::nullopt;
    CalibrationGroupKey key;
    key.reference_dpi = recorded_reference_dpi(pass, current_reference_dpi);
    if (const std::optional<std::uint8_t> device = only_device(pass)) key.device = ids[*device];
    return key;
}

std::wstring_view label_of(std::uint8_t device, const DeviceLabels& labels) noexcept {
    // kNoDevice equals kDeviceSlots, so the bound is tested before the names are indexed.
    if (device < kDeviceSlots && labels.names[device].has_value()) return labels.names[device].view();
    return kUnknownDevice;
}

// Which devices have a group among the passes, kNoDevice included.
using DeviceSet = std::array<bool, kDeviceSlots + 1>;

DeviceSet devices_with_groups(std::span<const Pass> passes, const DeviceIdentities& ids,
                              std::int32_t current_reference_dpi) noexcept {
    DeviceSet set{};
    for (const Pass& pass : passes) {
        if (const std::optional<CalibrationGroupKey> key = key_of(pass, ids, current_reference_dpi)) {
            // The extra last slot of the set makes kNoDevice a valid index here.
            set[key->device] = true;
        }
    }
    return set;
}

// Devices of one name are numbered by index, so a label stays as it was while passes come.
std::uint8_t repeat_of(std::uint8_t device, const DeviceSet& set, const DeviceLabels& labels) noexcept {
    const std::wstring_view label = label_of(device, labels);
    std::uint8_t repeat = 1;
    // Only lower devices that have a group and read the same are counted: if 0, 2 and 5 share a
    // name and all have groups, 5 gets repeat 3. The set is by device, so groups of one device at
    // different reference DPIs share a number. kNoDevice comes last, after any other unnamed
    // device.
    for (std::size_t d = 0; d < device; ++d) {
        if (set[d] && label_of(static_cast<std::uint8_t>(d), labels) == label) ++repeat;
    }
    return repeat;
}

void complete(CalibrationGroup& group, std::span<const Pass> passes, std::span<const std::uint16_t> members,
              bool include_flagged) noexcept {
    // The statistics come first, since counted() and the mean are read from them. With no counted
    // pass or no positive reference the deviation stays empty; a mean of 808 against 800 gives 1
    // per cent.
    group.statistics = calibration_statistics(passes, members, include_flagged);
    if (group.counted() > 0 && group.key.reference_dpi > 0) {
        group.deviation_percent = deviation_from_reference_percent(group.statistics.all.mean, group.key.reference_dpi);
    }
}

// The group of `key` among the passes, found without the table.
std::optional<CalibrationGroup> group_alone(std::span<const Pass> passes, const CalibrationGroupKey& key,
                                            const DeviceIdentities& ids, const DeviceLabels& labels,
                                            std::int32_t current_reference_dpi, bool include_flagged) noexcept {
    // Left uninitialised; only the first `count` entries are ever read.
    std::array<std::uint16_t, CalibrationGroups::kCapacity> members;
    std::size_t count = 0;
    // The same limit as in build, so both look at the same passes and each index fits the array
    // and its 16 bits.
    const std::size_t end = std::min(passes.size(), members.size());
    for (std::size_t i = 0; i < end; ++i) {
        if (key_of(passes[i], ids, current_reference_dpi) == key) members[count++] = static_cast<std::uint16_t>(i);
    }
    if (count == 0) return std::nullopt;
    CalibrationGroup group;
    group.key = key;
    group.newest_number = passes[members[0]].number;
    group.repeat = repeat_of(key.device, devices_with_groups(passes.first(end), ids, current_reference_dpi), labels);
    complete(group, passes, std::span<const std::uint16_t>(members.data(), count), include_flagged);
    return group;
}

}  // namespace

std::optional<CalibrationGroupKey> calibration_group_key(const Pass& pass, const DeviceLabels& labels,
                                                         std::int32_t current_reference_dpi) noexcept {
    return key_of(pass, identities_of(labels), current_reference_dpi);
}

std::uint32_t calibration_passes_in_no_group(std::span<const Pass> passes) noexcept {
    std::uint32_t count = 0;
    for (const Pass& pass : passes) {
        if (pass.mode == MeasureMode::calibration && never_in_calibration_statistics(pass)) ++count;
    }
    return count;
}

DeviceText calibration_group_label(const CalibrationGroup& group, const DeviceLabels& labels) noexcept {
    const std::wstring_view label = label_of(group.key.device, labels);
    // The longest suffix, " (255)", takes six of the eight characters.
    wchar_t suffix[8] = {};
    std::size_t suffix_length = 0;
    if (group.repeat > 1) {
        // " (2)" to " (255)".
        suffix[suffix_length++] = L' ';
        suffix[suffix_length++] = L'(';
        const text_fields::Field digits = text_fields::integer_field(group.repeat);
        for (const char digit : digits.view()) suffix[suffix_length++] = digit;
        suffix[suffix_length++] = L')';
    }
    // A name that fills the cell gives up its end to the number: two devices must read apart.
    DeviceText out;
    // One place is kept for the terminator. With " (2)" the name may use kCapacity - 5 characters;
    // the rest of it is dropped.
    const std::size_t room = DeviceText::kCapacity - 1 - suffix_length;
    for (std::size_t i = 0; i < label.size() && i < room; ++i) out.text[out.length++] = label[i];
    for (std::size_t i = 0; i < suffix_length; ++i) out.text[out.length++] = suffix[i];
    out.text[out.length] = L'\0';
    return out;
}

std::optional<CalibrationGroup> shown_calibration_group(std::span<const Pass> passes, const DeviceLabels& labels,
                                                        std::int32_t current_reference_dpi, bool include_flagged,
                                                        std::optional<CalibrationGroupKey> chosen) noexcept {
    const DeviceIdentities ids = identities_of(labels);
    // A chosen key can outlive its passes; once none belongs to it, the search below falls back to
    // the newest group.
    if (chosen) {
        if (std::optional<CalibrationGroup> group =
                group_alone(passes, *chosen, ids, labels, current_reference_dpi, include_flagged)) {
            return group;
        }
    }
    for (const Pass& pass : passes) {
        if (const std::optional<CalibrationGroupKey> key = key_of(pass, ids, current_reference_dpi)) {
            return group_alone(passes, *key, ids, labels, current_reference_dpi, include_flagged);
        }
    }
    return std::nullopt;
}

GroupsAtReference calibration_groups_at(std::span<const Pass> passes, const DeviceLabels& labels,
                                        std::int32_t reference_dpi, bool include_flagged) noexcept {
    const DeviceIdentities ids = identities_of(labels);
    GroupsAtReference at;
    DeviceSet seen{};
    std::optional<CalibrationGroupKey> newest;
    for (const Pass& pass : passes) {
        // The requested DPI is passed as the current one, so passes without a recorded reference
        // are counted here too.
        const std::optional<CalibrationGroupKey> key = key_of(pass, ids, reference_dpi);
        if (!key || key->reference_dpi != reference_dpi) continue;
        if (!newest) newest = key;
        // With the reference fixed, a device has at most one group, and passes of no known device
        // count together as one device.
        if (!seen[key->device]) ++at.devices;
        seen[key->device] = true;
    }
    if (newest) at.newest = group_alone(passes, *newest, ids, labels, reference_dpi, include_flagged);
    return at;
}

void CalibrationGroups::build(std::span<const Pass> passes, const DeviceLabels& labels,
                              std::int32_t current_reference_dpi, bool include_flagged) noexcept {
    const DeviceIdentities ids = identities_of(labels);
    // The arrays below and the members have room for kCapacity entries, so the cut has to come
    // before the first loop.
    passes = passes.first(std::min(passes.size(), kCapacity));
    count_ = 0;
    in_no_group_ = 0;
    devices_ = 0;
    std::array<std::uint16_t, kCapacity> group_of_pass;
    // Holds the size of each group at first, then is reused as its write position.
    std::array<std::uint32_t, kCapacity> members{};
    DeviceSet set{};
    for (std::size_t i = 0; i < passes.size(); ++i) {
        group_of_pass[i] = kNoGroup;
        const std::optional<CalibrationGroupKey> key = key_of(passes[i], ids, current_reference_dpi);
        if (!key) {
            if (passes[i].mode == MeasureMode::calibration) ++in_no_group_;
            continue;
        }
        // A linear search that ends at count_ for a new key. Appending there keeps the groups in
        // the order of their newest passes.
        std::size_t g = 0;
        while (g < count_ && !(groups_[g].key == *key)) ++g;
        if (g == count_) {
            // The list is newest first: a group's first pass met is its newest.
            groups_[g] = CalibrationGroup{};
            groups_[g].key = *key;
            groups_[g].newest_number = passes[i].number;
            ++count_;
        }
        group_of_pass[i] = static_cast<std::uint16_t>(g);
        ++members[g];
        // A device with groups at several reference DPIs is still counted once.
        if (!set[key->device]) ++devices_;
        set[key->device] = true;
    }
    // A counting sort lays the groups end to end. Passes of groups 0, 1, 0 give sizes 2 and 1, so
    // the groups start at 0 and 2 and `next` ends at 3.
    std::uint32_t next = 0;
    for (std::size_t g = 0; g < count_; ++g) {
        groups_[g].first = next;
        next += members[g];
        members[g] = groups_[g].first;  // from here: where its next pass goes
    }
    std::array<std::uint16_t, kCapacity> indexes;
    // Going through the passes in list order again keeps each group's numbers newest first.
    // numbers_ and indexes are filled at the same position, so they stay parallel.
    for (std::size_t i = 0; i < passes.size(); ++i) {
        if (group_of_pass[i] == kNoGroup) continue;
        const std::uint32_t at = members[group_of_pass[i]]++;
        numbers_[at] = passes[i].number;
        indexes[at] = static_cast<std::uint16_t>(i);
    }
    for (std::size_t g = 0; g < count_; ++g) {
        CalibrationGroup& group = groups_[g];
        // Needs the finished set: a lower device of the same name may first appear late in the
        // list.
        group.repeat = repeat_of(group.key.device, set, labels);
        // The last group has no successor, so it ends at the total of grouped passes.
        const std::uint32_t end = g + 1 < count_ ? groups_[g + 1].first : next;
        complete(group, passes, std::span<const std::uint16_t>(indexes.data() + group.first, end - group.first),
                 include_flagged);
    }
}

std::span<const std::uint32_t> CalibrationGroups::numbers(const CalibrationGroup& group) const noexcept {
    // The group should come from this table. One found alone keeps `first` at 0 and would be given
    // the numbers at the table's start; the bounds only keep the span inside the array.
    if (group.first >= kCapacity) return {};
    return std::span<const std::uint32_t>(numbers_.data() + group.first,
                                          std::min<std::size_t>(group.passes(), kCapacity - group.first));
}

std::optional<std::size_t> CalibrationGroups::find(const CalibrationGroupKey& key) const noexcept {
    for (std::size_t g = 0; g < count_; ++g) {
        if (groups_[g].key == key) return g;
    }
    return std::nullopt;
}

// Walks every group's numbers, so passes left out of the statistics but belonging to a group are
// found as well.
std::optional<std::size_t> CalibrationGroups::group_of(std::uint32_t number) const noexcept {
    for (std::size_t g = 0; g < count_; ++g) {
        for (const std::uint32_t n : numbers(groups_[g])) {
            if (n == number) return g;
        }
    }
    return std::nullopt;
}

}  // namespace vantrel
