#pragma once

#include <QByteArrayView>
#include <QString>

#include <array>

namespace plivok {

/// Six everyday words that two people read aloud to compare a key: the words of the first six bytes of
/// the key's SHA-256. The word table is part of the format, so every computer shows the same words.
[[nodiscard]] std::array<QString, 6> sixWords(QByteArrayView publicKey);

/// The words of the first six bytes of a digest, in their order.
[[nodiscard]] std::array<QString, 6> sixWordsOfDigest(QByteArrayView digest);

} // namespace plivok
