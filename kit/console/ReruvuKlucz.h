#pragma once

#include "base/P256.h"
#include "base/Task.h"
#include "kit/console/OperatorKey.h"
#include "kit/console/TpmChip.h"

#include <QByteArray>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

namespace plivok {

class OperatorPrompt;
class SecretStore;

/// The operator's P-256 key, by which the server knows who is at the keyboard. It signs every login and
/// command, and only after the operator has given its PIN or passphrase for that very signature. Made
/// in this computer's TPM where one is usable, where it never leaves the chip; else kept in software,
/// encrypted under a passphrase. The kind is chosen when the key is made and stored with it.
class ReruvuKlucz {
public:
    using Blad = KluczBlad;

    /// Where keys are kept and how the operator is asked; both must outlive every key.
    struct Environment {
        SecretStore& store;
        OperatorPrompt& prompt;
        /// The TPM's TCTI configuration when one is usable (tpmDevice() on a real machine), else nothing.
        std::optional<QByteArray> tpm;
        /// Where the chip's software stack is opened from; the system's own by default.
        TpmChip::Stack stack = {};
        /// The worker that every call of `store` runs on, so that the quit drains them with the store's
        /// other calls; the global pool when none is given.
        QThreadPool* worker = nullptr;
    };

    /// The item under which the key is kept in the secret store.
    static constexpr QStringView item = u"reruvu.klucz";

    /// The machine's resource manager when this user may open it.
    [[nodiscard]] static std::optional<QByteArray> tpmDevice();

    /// The stored key, or nothing when none is stored. Never prompts. Throws Blad: nieczytelny when the
    /// secret store cannot say whether there is a key, brakSecureEnclave when the key's chip does not
    /// answer, niePasuje when a key is stored but does not load (a cleared chip, a damaged item); the
    /// stored key is untouched in every case.
    [[nodiscard]] static Task<std::optional<ReruvuKlucz>> load(Environment environment);

    /// Makes a new key, asking for its PIN or passphrase, and stores it; in the chip where it makes keys,
    /// else in software, also where the chip does not answer. Only where nothing is stored: Blad zapisany over a stored
    /// key, usable or not, and nieczytelny where the store cannot say; nothing is made then. A failure of the store is
    /// its KeychainError, and nothing is stored.
    [[nodiscard]] static Task<ReruvuKlucz> create(Environment environment);

    /// As create(), but also in place of a stored key that does not load (what load() calls niePasuje) or
    /// whose chip does not answer or refuses it now (brakSecureEnclave, uszkodzony), which the operator has
    /// chosen to give up; or, given `forgotten`, in place of the usable key with that public key, whose PIN
    /// or passphrase the operator no longer knows, and then over nothing else. Still zapisany over any other usable
    /// key, and nieczytelny where the store cannot say. Just before writing, what is stored is read again: zapisany,
    /// and nothing written, when it is no longer what was given up, or a key given up as unreadable loads by now.
    [[nodiscard]] static Task<ReruvuKlucz> replace(Environment environment,
                                                   std::optional<QByteArray> forgotten = std::nullopt);

    /// The uncompressed X9.63 public key, 65 bytes from 0x04.
    [[nodiscard]] const QByteArray& pub() const { return pub_; }
    /// What is stored besides the public key: the chip's wrapped key, or the encrypted scalar.
    [[nodiscard]] const QByteArray& blob() const { return blob_; }
    /// True for a key kept in software.
    [[nodiscard]] bool programowy() const { return programowy_; }

    /// The raw 64-byte ECDSA signature over SHA-256 of `message`, after one prompt with `reason`.
    /// Throws Blad: odmowa when the operator cancels, zlySekret for a wrong PIN or passphrase,
    /// zablokowany while the chip holds the key back after too many wrong PINs.
    [[nodiscard]] Task<P256::Signature> sign(QByteArray message, QString reason) const;

    ReruvuKlucz(QByteArray pub, QByteArray blob, bool programowy, std::shared_ptr<OperatorKey> signer);

private:
    /// Makes a key and stores it, once `mayWrite` has let it through.
    [[nodiscard]] static Task<ReruvuKlucz> makeAndStore(Environment environment,
                                                        std::function<Task<void>(Environment)> mayWrite);
    [[nodiscard]] static Task<std::optional<ReruvuKlucz>> loadFrom(Environment environment,
                                                                   std::optional<QByteArray> stored);
    /// The public key of the stored key when it loads; nothing when it is stored but lost in a way that
    /// may be given up. Throws the other errors of loading.
    [[nodiscard]] static Task<std::optional<QByteArray>> loadsNow(Environment environment,
                                                                  std::optional<QByteArray> stored);

    QByteArray pub_;
    QByteArray blob_;
    bool programowy_;
    std::shared_ptr<OperatorKey> signer_;
};

} // namespace plivok
