#pragma once

#include <QByteArrayView>

namespace plivok::fuzz {

/// Answers every request of the relay clients with the input: its first byte picks the status, the
/// rest is the body. A reply may be refused, but only as a relay refusal, never as a crash or a
/// stray exception.
void relayReply(QByteArrayView input);

/// Reads the input as the description sealed with a parcel or share, and opens it as a sealed
/// description. What reads must write back to text that reads the same.
void sealedMeta(QByteArrayView input);

} // namespace plivok::fuzz
