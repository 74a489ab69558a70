#pragma once

#include "base/UnixTime.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

namespace plivok {

/// A browser's request for the key of a web share, as the relay lists it, with what the owner is shown
/// to tell browsers apart: an emoji fingerprint of its key and a readable device name.
struct PendingClaim {
    static constexpr qsizetype saltLength = 16;

    QString id;
    /// The browser's P-256 key as the relay sent it.
    QByteArray publicKey;
    QString browser;
    QString os;
    UnixTime createdAt;
    std::optional<QByteArray> salt;
    QStringList emoji;
    QString deviceLabel;

    /// Fills the fingerprint and the device label from the other fields.
    [[nodiscard]] static PendingClaim make(QString id, QByteArray publicKey, QString browser, QString os,
                                           UnixTime createdAt, std::optional<QByteArray> salt);

    /// Three emoji without a salt, four with a 16-byte one, none with a salt of another length. The
    /// table's order is part of every fingerprint the relay's web page shows, so it never changes.
    [[nodiscard]] static QStringList emojiFingerprint(QByteArrayView publicKey, const std::optional<QByteArray>& salt);
    /// One of the 64 emoji of every comparison the owner makes by eye, by its index 0 to 63; an index
    /// outside that range wraps.
    [[nodiscard]] static QString emojiAt(unsigned index);
    /// "Safari na iPhonie" and the like, in the interface language; keys are compared exactly.
    [[nodiscard]] static QString labelOf(const QString& browser, const QString& os);

    /// The same key and the same salt, two missing salts counting as the same.
    [[nodiscard]] bool matches(QByteArrayView key, const std::optional<QByteArray>& otherSalt) const;

    friend bool operator==(const PendingClaim&, const PendingClaim&) = default;
};

/// The share key wrapped for one browser: the answering side's fresh public key and the sealed key.
struct ClaimAnswer {
    /// Uncompressed P-256, 65 bytes.
    QByteArray senderPublicKey;
    /// Nonce, ciphertext and tag: 60 bytes for a share key.
    QByteArray wrapped;

    friend bool operator==(const ClaimAnswer&, const ClaimAnswer&) = default;
};

} // namespace plivok
