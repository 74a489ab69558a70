#pragma once

#include "base/Json.h"
#include "kit/identity/PersonCard.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace plivok {

class PersonIdentity;

/// A person card as the exact bytes that were signed, next to the signature. The bytes travel
/// unchanged and are checked as received; nothing re-encodes them.
struct SignedPersonCard {
    static constexpr qsizetype maxBytes = 4096;

    QByteArray bytes;
    QByteArray sig;

    /// Signs the canonical JSON. Checks nothing, so the result need not verify; a maker that hands a
    /// card out verifies it first.
    [[nodiscard]] static SignedPersonCard sign(const PersonCard& card, const PersonIdentity& identity);

    /// The card when the bytes are a well-formed card signed by the key they name. Its name is the
    /// cleaned form of the signed one.
    [[nodiscard]] static std::optional<PersonCard> verify(QByteArrayView bytes, QByteArrayView sig);
    [[nodiscard]] std::optional<PersonCard> verified() const { return verify(bytes, sig); }

    friend bool operator==(const SignedPersonCard&, const SignedPersonCard&) = default;
};

/// Reading looks only at the two encodings, not inside the card.
template <>
struct Json::Codec<SignedPersonCard> {
    static SignedPersonCard read(const Value& value, Reader& reader);
    static Value write(const SignedPersonCard& card, const Writer& writer);
};

} // namespace plivok
