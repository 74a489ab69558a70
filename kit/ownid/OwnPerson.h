#pragma once

#include "base/Json.h"
#include "kit/identity/FindKey.h"
#include "kit/identity/SignedPersonCard.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>

namespace plivok {

/// The owner's own person as the owner's devices share it: the person key, the card as last signed,
/// when each own device was last seen, and the @name with its proof and findability.
struct OwnPerson {
    /// Where the record lives in the shared store.
    static constexpr auto storeKey = "osoba";

    /// The raw 32-byte Ed25519 private key of the person.
    QByteArray key;
    std::int64_t born = 0;
    std::optional<SignedPersonCard> card;
    /// Short id of an own device's key to the second (since 1970) it last said it is in use.
    std::map<QString, std::int64_t> seen;
    std::optional<QString> handle;
    /// The directory's 72-byte proof of `handle`.
    std::optional<QByteArray> proof;
    /// No choice recorded counts as findable.
    std::optional<bool> findable;
    std::optional<FindKey> find;
    /// When `handle` last changed to another value.
    std::optional<std::int64_t> changed;
    /// The `seq` of the own card the directory last accepted.
    std::optional<std::int64_t> listed;

    /// The stored form: keys sorted, "/" unescaped, absent fields and an empty `seen` left out.
    [[nodiscard]] QByteArray encode() const;

    /// Strict about the identity, lenient about the rest: a bad key throws DeviceCardError; a missing
    /// key or birth, or a card that does not read, throws JsonError; any other field that does not read
    /// is absent.
    [[nodiscard]] static OwnPerson decode(QByteArrayView json);

    friend bool operator==(const OwnPerson&, const OwnPerson&) = default;
};

} // namespace plivok
