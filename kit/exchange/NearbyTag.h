#pragma once

#include "base/SecretBytes.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/KeyBytes.h"
#include "kit/people/Person.h"
#include "platform/TxtRecord.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace plivok {

/// Presence records that name nobody: a fresh nonce and, per contact seed this side issued, a 4-byte
/// HMAC tag of the nonce under a key from that seed, padded with random decoys to a multiple of eight
/// and sorted. Only the contact holding the seed can tell its tag from the decoys; the owner's other
/// devices recognise a 6-byte tag keyed from the owner's person key.
class NearbyTag {
public:
    static constexpr auto serviceType = "_plivobok._tcp";
    static constexpr std::size_t maxSeeds = 160;

    /// What a record was recognised as.
    struct Match {
        enum class Case { person, device };
        Case which = Case::person;
        /// The person's id, or the own device card's id.
        QString id;
        friend bool operator==(const Match&, const Match&) = default;
    };

    /// A contact this side can recognise, by the seed it issued to this side.
    struct Known {
        QString id;
        QString seed;
        friend bool operator==(const Known&, const Known&) = default;
    };

    using RandomBytes = std::function<QByteArray(qsizetype count)>;

    [[nodiscard]] static SecretBytes ownKey(QByteArrayView personPrivateKey);
    [[nodiscard]] static QByteArray makeNonce();
    /// Added people without a warning or a changed number waiting.
    [[nodiscard]] static std::vector<Person> knownPeople(const std::vector<Person>& people);
    /// The seeds this side issued to them, without repeats.
    [[nodiscard]] static std::vector<QString> seeds(const std::vector<Person>& people);
    [[nodiscard]] static std::vector<Known> known(const std::vector<Person>& people);

    [[nodiscard]] static TxtRecord record(QByteArrayView nonce, std::span<const QString> seeds,
                                          const std::optional<SecretBytes>& ownKey, const Key32& device,
                                          const RandomBytes& random);
    /// The own device of the owner first, then the first known person whose tag is in the record.
    /// `me` is this device's key, whose own record it skips.
    [[nodiscard]] static std::optional<Match> match(const TxtRecord& record, std::span<const Known> known,
                                                    const std::optional<SecretBytes>& ownKey,
                                                    std::span<const DeviceCard> devices,
                                                    const std::optional<Key32>& me);
};

} // namespace plivok
