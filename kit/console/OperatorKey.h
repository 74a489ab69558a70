#pragma once

#include "base/P256.h"
#include "base/Task.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <string>

namespace plivok {

/// The operator key's errors.
class KluczBlad : public std::exception {
public:
    enum class Case {
        brakSecureEnclave, ///< the security chip does not answer
        odmowa,            ///< the operator cancelled the prompt
        uszkodzony,        ///< the chip refused to make or use the key for another reason
        uniewazniony,      ///< the key no longer works here: the chip was cleared since it was made
        nieczytelny,       ///< the secret store is locked or does not answer, so the key cannot be read
        zlySekret,         ///< the PIN or passphrase given was not the key's
        zablokowany,       ///< the chip refuses every PIN for a while after too many wrong ones
        zapisany,          ///< a key is stored already; a new one is never written over it
        /// a key is stored but does not load here: a damaged item, a cleared or another chip, a public
        /// key that is not the stored one's. Replaced only on the operator's word.
        niePasuje,
        /// the request that asked ended before the operator answered (its session closed): the ask went
        /// with it, and nothing was signed
        wycofany,
    };

    explicit KluczBlad(Case which) : which_(which), what_(std::string("operator key: ") + name(which)) {}
    [[nodiscard]] Case which() const noexcept { return which_; }
    [[nodiscard]] const char* what() const noexcept override { return what_.c_str(); }
    [[nodiscard]] static const char* name(Case which) noexcept;

    friend bool operator==(const KluczBlad& a, const KluczBlad& b) { return a.which_ == b.which_; }

private:
    Case which_;
    std::string what_;
};

/// What signs for one operator key: the TPM or the software backend. Each signature prompts once.
class OperatorKey {
public:
    virtual ~OperatorKey() = default;
    [[nodiscard]] virtual Task<P256::Signature> sign(QByteArray message, QString reason) = 0;
};

} // namespace plivok
