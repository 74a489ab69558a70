#pragma once

#include "base/Clock.h"
#include "base/Task.h"
#include "base/UrlText.h"
#include "kit/identity/PersonIdentity.h"
#include "kit/identity/SignedPersonCard.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace plivok {

/// The @name directory as the name keeper uses it. Every operation fails with NameDirectoryError, or
/// passes on a cancellation of the transport.
class NameDirectoring {
public:
    virtual ~NameDirectoring() = default;

    [[nodiscard]] virtual const UrlText& server() const = 0;
    /// False when the directory holds the @name for someone.
    [[nodiscard]] virtual Task<bool> isFree(QString handle, QString token) = 0;
    /// Binds the card's @name to the person; gives the 72-byte name proof. `find` is the post id under
    /// which whoever finds the @name may write, the empty text for nobody, or nothing to leave it.
    [[nodiscard]] virtual Task<QByteArray> claim(SignedPersonCard card, std::optional<QString> find, PersonIdentity key,
                                                 QString token) = 0;
    [[nodiscard]] virtual Task<QByteArray> update(SignedPersonCard card, std::optional<QString> find,
                                                  PersonIdentity key) = 0;
    [[nodiscard]] virtual Task<QByteArray> renewProof(QString handle, PersonIdentity key, WallTime at) = 0;
    [[nodiscard]] virtual Task<void> release(QString handle, PersonIdentity key, WallTime at) = 0;
};

} // namespace plivok
