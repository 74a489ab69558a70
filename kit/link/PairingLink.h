#pragma once

#include "base/UrlText.h"
#include "kit/link/DeviceKey.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

namespace plivok {

/// Everything a phone needs to dial this Mac, as one link shown as a QR code or copied as text:
/// vesmarick://pair?k=<key>&n=<name>[&i=<device id>][&m=<Mac id>]. The link carries the key itself,
/// so it is shown only to the owner and never logged.
struct PairingLink {
    static constexpr qsizetype maxNameCharacters = 64;

    QByteArray key;
    QString macName;
    /// The id under which the Mac knows the phone; absent in a first-generation link.
    std::optional<QString> deviceID;
    std::optional<QString> macID;

    [[nodiscard]] UrlText url() const;
    /// Nothing unless the URL is a well-formed pairing link; the name comes back cleaned.
    [[nodiscard]] static std::optional<PairingLink> read(const UrlText& url);
    /// Scanned or pasted text, blanks and line breaks around it ignored.
    [[nodiscard]] static std::optional<PairingLink> read(QStringView text);

    [[nodiscard]] DeviceKey deviceKey() const;

    friend bool operator==(const PairingLink&, const PairingLink&) = default;
};

} // namespace plivok
