#pragma once

#include "base/Clock.h"
#include "kit/identity/DeviceCard.h"
#include "kit/people/NearbyPerson.h"
#include "kit/people/Person.h"

#include <QByteArray>

#include <optional>
#include <span>
#include <vector>

namespace plivok {

/// A card shown on the nearby stage, with what the people list says of it. Its card's id names it in
/// lists.
struct FoundPerson {
    DeviceCard card;
    NearbyPerson::State state;

    friend bool operator==(const FoundPerson&, const FoundPerson&) = default;
};

/// Small rules about people found nearby or by @name.
class FoundCircles {
public:
    /// `person` in place of the first entry of the same identity (the proven person key, else the device
    /// key), or at the end when there is none.
    [[nodiscard]] static std::vector<FoundPerson> merging(std::vector<FoundPerson> list,
                                                          const std::optional<FoundPerson>& person,
                                                          std::span<const QByteArray> trustedKeys, WallTime now);
    /// Whether the warning stored with a person is the one the owner saw and confirmed: a look-alike
    /// warning is covered by either kind seen for the same name, a changed owner of an @name only by
    /// that same warning.
    [[nodiscard]] static bool matchesSeenWarning(const std::optional<Person::Warning>& stored,
                                                 const Person::Warning& seen);
};

} // namespace plivok
