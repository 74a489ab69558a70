#pragma once

#include "base/P256.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace plivok {

/// P-256 signing keys inside a TPM 2.0, under the owner hierarchy's storage key, which the chip derives
/// afresh each time from its own seed: a cleared chip has another seed and no longer loads older keys.
/// A key leaves the chip only wrapped, as a blob that this chip alone can load again, and signs only
/// with its authorisation value. Every call opens the chip, blocks until it has answered and closes it
/// again: call it off the main thread. Failures are KluczBlad.
namespace TpmChip {

struct Made {
    QByteArray pub;  ///< uncompressed X9.63
    QByteArray blob; ///< the wrapped key: public then private area, as the chip marshals them
};

/// False when the chip answers but refuses its storage key (an owner hierarchy with a password of its
/// own, or locked out, or no room): it makes no keys then. brakSecureEnclave when it does not answer.
[[nodiscard]] bool makesKeys(const QByteArray& tcti);

/// brakSecureEnclave when the chip does not answer, uszkodzony when it refuses the storage key or the key.
[[nodiscard]] Made create(const QByteArray& tcti, QByteArrayView authorisation);

/// The key's public part, when the chip still loads the blob; nothing when it does not (another or a
/// cleared chip, a damaged blob). brakSecureEnclave when the chip does not answer.
[[nodiscard]] std::optional<QByteArray> load(const QByteArray& tcti, QByteArrayView blob);

/// The raw signature over a SHA-256 digest. zlySekret for a wrong authorisation, zablokowany while the
/// chip locks the key out after too many; uniewazniony when the blob no longer loads; brakSecureEnclave when the chip
/// does not answer.
[[nodiscard]] P256::Signature sign(const QByteArray& tcti, QByteArrayView blob, QByteArrayView authorisation,
                                   QByteArrayView digest);

} // namespace TpmChip

} // namespace plivok
