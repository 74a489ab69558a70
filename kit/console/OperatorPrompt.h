#pragma once

#include "base/SecretBytes.h"
#include "base/Task.h"

#include <QString>

#include <optional>

namespace plivok {

/// Asks the operator for the secret that unlocks the operator key: the PIN of the security chip or the
/// key's passphrase. The console's window shows it; every call is one prompt, and nothing is kept
/// between calls. It waits without a loop of its own.
class OperatorPrompt {
public:
    enum class Ask {
        pin,           ///< the chip's PIN of an existing key
        newPin,        ///< a PIN for a key being made
        passphrase,    ///< the passphrase of an existing key kept in software
        newPassphrase, ///< a passphrase for a key being made, on a machine without a usable chip
        /// a passphrase for a key being made in software because the chip here refuses to make keys
        newPassphraseChipRefused,
        /// a passphrase for a key being made in software because the chip here does not answer
        newPassphraseChipSilent,
    };

    virtual ~OperatorPrompt() = default;

    /// What the operator typed, or nothing when they cancelled. `reason` says what the key is about to do.
    [[nodiscard]] virtual Task<std::optional<SecretBytes>> ask(Ask what, QString reason) = 0;
};

} // namespace plivok
