#pragma once

#include "base/P256.h"

#include <QByteArray>
#include <QByteArrayView>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace plivok {

/// P-256 signing keys inside a TPM 2.0, under the owner hierarchy's storage key, which the chip derives
/// afresh each time from its own seed: a cleared chip has another seed and no longer loads older keys.
/// A key leaves the chip only wrapped, as a blob that this chip alone can load again, and signs only
/// with its authorisation value. Every call opens the chip, blocks until it has answered and closes it
/// again: call it off the main thread. Failures are KluczBlad.
namespace TpmChip {

/// Where the TPM software stack is opened from when first needed: empty for wherever the system keeps
/// its libraries. A folder that lacks them makes every call say the chip does not answer.
struct Stack {
    std::filesystem::path folder;
    friend bool operator==(const Stack&, const Stack&) = default;
};

struct Made {
    QByteArray pub;  ///< uncompressed X9.63
    QByteArray blob; ///< the wrapped key: public then private area, as the chip marshals them
};

/// Whether the chip's answer is only a passing warning (busy, still testing itself, or it set the command
/// aside), after which the same command may simply be sent again. A refusal never is.
[[nodiscard]] bool passing(std::uint32_t rc);

/// The chip's answer to `command`, sent again after short, growing waits that `pause` spends while the
/// answer is only passing; the last answer when the chip is still busy after a few. Blocks.
[[nodiscard]] std::uint32_t answer(const std::function<std::uint32_t()>& command,
                                   const std::function<void(std::chrono::milliseconds)>& pause = {});

/// False when the chip answers but refuses its storage key (an owner hierarchy with a password of its
/// own, or locked out, or no room): it makes no keys then. brakSecureEnclave when it does not answer, or
/// stays busy.
[[nodiscard]] bool makesKeys(const QByteArray& tcti, const Stack& stack = {});

/// brakSecureEnclave when the chip does not answer, uszkodzony when it refuses the storage key or the key.
[[nodiscard]] Made create(const QByteArray& tcti, QByteArrayView authorisation, const Stack& stack = {});

/// The key's public part, when the chip still loads the blob; nothing when it does not (another or a
/// cleared chip, a damaged blob). brakSecureEnclave when the chip does not answer.
[[nodiscard]] std::optional<QByteArray> load(const QByteArray& tcti, QByteArrayView blob, const Stack& stack = {});

/// The raw signature over a SHA-256 digest. zlySekret for a wrong authorisation, zablokowany while the
/// chip locks the key out after too many; uniewazniony when the blob no longer loads; brakSecureEnclave when the chip
/// does not answer.
[[nodiscard]] P256::Signature sign(const QByteArray& tcti, QByteArrayView blob, QByteArrayView authorisation,
                                   QByteArrayView digest, const Stack& stack = {});

} // namespace TpmChip

} // namespace plivok
