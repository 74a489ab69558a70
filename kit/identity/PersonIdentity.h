#pragma once

#include "base/Ed25519.h"
#include "kit/identity/KeyBytes.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <string_view>

namespace plivok {

/// A person: the Ed25519 key that signs their card and vouches for each of their devices, and when it
/// was made (whole seconds since 1970). Moved, not copied, unless asked to.
class PersonIdentity {
public:
    PersonIdentity(Ed25519::PrivateKey privateKey, std::int64_t born) : privateKey_(std::move(privateKey)), born_(born)
    {
    }

    /// A fresh random key.
    [[nodiscard]] static PersonIdentity make(std::int64_t born);

    [[nodiscard]] PersonIdentity copy() const { return {privateKey_.copy(), born_}; }

    [[nodiscard]] const Ed25519::PrivateKey& privateKey() const { return privateKey_; }
    [[nodiscard]] std::int64_t born() const { return born_; }
    [[nodiscard]] Key32 publicKey() const { return privateKey_.publicKey(); }

    /// The 64-byte signature over the labelled message. Never throws: a failure gives empty bytes,
    /// which no verifier accepts.
    [[nodiscard]] QByteArray signature(std::string_view label, QByteArrayView payload) const;

    /// True only for a 64-byte signature by a 32-byte usable key over the labelled message.
    [[nodiscard]] static bool verify(QByteArrayView signature, std::string_view label, QByteArrayView payload,
                                     QByteArrayView publicKey);

private:
    Ed25519::PrivateKey privateKey_;
    std::int64_t born_;
};

} // namespace plivok
