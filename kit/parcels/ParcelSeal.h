#pragma once

#include "base/X25519.h"
#include "kit/relay/ShareKey.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <exception>
#include <optional>
#include <string_view>

namespace plivok {

/// Why a ticket could not be made or opened. Carries nothing that depends on key material.
class ParcelSealError : public std::exception {
public:
    enum class Case {
        malformed, ///< the inputs do not have the shape a ticket needs
        failed,    ///< the cryptography refused: another sender, recipient, share or mailbox, or changed bytes
    };

    explicit ParcelSealError(Case which) noexcept : which_(which) {}
    [[nodiscard]] Case which() const noexcept { return which_; }
    [[nodiscard]] const char* what() const noexcept override;

    friend bool operator==(const ParcelSealError& a, const ParcelSealError& b) { return a.which_ == b.which_; }

private:
    Case which_;
};

/// The ticket that carries a parcel's share key to one recipient device: the key sealed with HPKE in its
/// authenticated mode (X25519, HKDF-SHA256, AES-256-GCM), bound to the share id and the recipient's mailbox
/// id. Only the recipient opens it, and opening proves that the holder of the sender key sealed it, so a
/// ticket cannot be moved to another share, mailbox or sender. Pure and thread-safe.
class ParcelSeal {
public:
    /// HPKE info, and the head of the associated data.
    static constexpr std::string_view info = "plivok v1 parcel";
    /// Encapsulated key, sealed share key, tag. The only length a ticket has.
    static constexpr qsizetype sealedLength = 80;

    /// Label, 0x00, share id, 0x00, mailbox id, all as given; nothing when either holds U+0000.
    [[nodiscard]] static std::optional<QByteArray> associatedData(QStringView share, QStringView box);

    /// `recipient` is the card's raw X25519 key and `box` its mailbox.
    [[nodiscard]] static QByteArray seal(const ShareKey& key, QByteArrayView recipient,
                                         const X25519::PrivateKey& sender, QStringView share, QStringView box);
    /// `sender` is the key the relay names; `box` this device's own mailbox. Every shape check comes before
    /// any cryptography.
    [[nodiscard]] static ShareKey open(QByteArrayView sealed, QByteArrayView sender,
                                       const X25519::PrivateKey& recipient, QStringView share, QStringView box);
};

} // namespace plivok
