#pragma once

#include "capsules/Calendar.h"
#include "capsules/CapsuleSlot.h"

#include <QtGlobal>

#include <optional>
#include <vector>

namespace plivok {

/// The landing times offered for a capsule, in the order the owner turns through them: at once, when
/// the owner sits down (where offered), the quarters of the next hour, then whole hours from 7 to 22
/// for a week, with the named moments marked where they fall. Every reading of days and hours uses the
/// calendar passed in, with its time zone.
class CapsuleDial {
public:
    static constexpr double horizon = 604'800;
    static constexpr double fineSpan = 3'600;
    static constexpr double lead = 300;
    static constexpr double step = 900;
    static constexpr int firstHour = 7;
    static constexpr int lastHour = 22;

    CapsuleDial(UnixTime now, const Calendar& calendar, bool offersSit);
    /// A dial of the given slots; nothing when there are none, since every query needs one.
    [[nodiscard]] static std::optional<CapsuleDial> of(std::vector<CapsuleSlot> list);

    [[nodiscard]] const std::vector<CapsuleSlot>& dialSlots() const { return slots_; }

    /// The first quarter of an hour at or after the date; a date on a quarter is its own answer.
    [[nodiscard]] static UnixTime quarterAtOrAfter(UnixTime date, const Calendar& calendar);
    /// The first full hour at or after the date.
    [[nodiscard]] static UnixTime hourAtOrAfter(UnixTime date, const Calendar& calendar);

    [[nodiscard]] qsizetype lastIndex() const { return qsizetype(slots_.size()) - 1; }
    /// The slot at the index, held to the dial's ends.
    [[nodiscard]] const CapsuleSlot& slot(qsizetype index) const;
    /// Where the named moments are, ascending.
    [[nodiscard]] std::vector<qsizetype> momentIndexes() const;
    /// The timed slot closest to the date, the earlier one on a tie; 0 when no slot has a time.
    [[nodiscard]] qsizetype nearestIndex(UnixTime date) const;
    /// The first slot that lands exactly then.
    [[nodiscard]] std::optional<qsizetype> index(const CapsuleSlot::When& when) const;
    /// The first timed slot lying more than a quarter of an hour after the timed slot before it.
    [[nodiscard]] std::optional<qsizetype> hourlyStart() const;

    friend bool operator==(const CapsuleDial&, const CapsuleDial&) = default;

private:
    explicit CapsuleDial(std::vector<CapsuleSlot> list) : slots_(std::move(list)) {}

    std::vector<CapsuleSlot> slots_;
};

} // namespace plivok
