#pragma once

#include "base/Json.h"
#include "base/UnixTime.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/KeyBytes.h"
#include "kit/identity/SignedPersonCard.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace plivok {

/// What the list knows of a contact proven by a person key: the key, the card last taken in, the
/// @name and devices, the former name, a change of key that waits for the owner, and the seeds from
/// which the contact's post ids come. A plain value.
struct Pin {
    static constexpr std::size_t maxFormerSeeds = 8;
    static constexpr std::size_t maxPendingCards = 8;

    /// The name or @name the person had before the last change, and since when.
    struct Former {
        std::optional<QString> name;
        std::optional<QString> handle;
        UnixTime since;

        static auto json()
        {
            return Json::fields(Json::field("name", &Former::name), Json::field("handle", &Former::handle),
                                Json::field("since", &Former::since));
        }
        friend bool operator==(const Former&, const Former&) = default;
    };

    Key32 person{};
    std::int64_t born = 0;
    /// 0 while no signed card has been taken in for this key.
    std::int64_t seq = 0;
    std::optional<SignedPersonCard> signedCard;
    std::optional<QString> handle;
    std::vector<Key32> devices;
    std::optional<Former> was;
    std::optional<Key32> pendingKey;
    std::vector<DeviceCard> pendingCards;
    std::optional<UnixTime> checked;
    std::optional<QString> mySeed;
    std::optional<QString> unsentSeed;
    /// Oldest first; never more than eight, no repeats, none equal to mySeed or unsentSeed.
    std::vector<QString> formerSeeds;
    std::optional<QString> theirSeed;

    /// A fresh pin for `person`: no card, no devices, no seeds.
    [[nodiscard]] static Pin fresh(const Key32& person, std::int64_t born = 0);

    /// Oldest first: the former seeds, then mySeed and unsentSeed where set.
    [[nodiscard]] std::vector<QString> allSeeds() const;
    /// Appends the seeds that are new to this pin, then keeps only the newest eight former seeds.
    void keepFormerSeeds(const std::vector<QString>& seeds);

    friend bool operator==(const Pin&, const Pin&) = default;
};

/// Bad keys fail the read; bad seeds are dropped without a word, so an old or foreign writer's
/// leftovers never cost the contact.
template <>
struct Json::Codec<Pin> {
    static Pin read(const Value& value, Reader& reader);
    static Value write(const Pin& pin, const Writer& writer);
};

} // namespace plivok
