#pragma once

#include "base/P256.h"
#include "kit/console/OperatorKey.h"

#include <QByteArray>

#include <cstdint>
#include <span>

namespace plivok::test {

inline QByteArray bytesOf(std::span<const std::uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())};
}

/// The operator key in memory; it signs at once.
class InstantKey final : public OperatorKey {
public:
    Task<P256::Signature> sign(QByteArray message, QString) override { co_return key.sign(message); }
    P256::PrivateKey key = P256::PrivateKey::generate();
};

} // namespace plivok::test
