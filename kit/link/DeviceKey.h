#pragma once

#include <QByteArray>
#include <QString>

namespace plivok {

/// One pre-shared key of the local link: the identity a phone offers in its handshake, and the key.
/// The key is the whole proof of who calls, so it never goes into a log.
struct DeviceKey {
    QByteArray identity;
    QByteArray key;

    /// The identity of a paired device or an invitation: the versioned prefix followed by the id.
    static DeviceKey device(const QString& id, QByteArray key);
    /// The identity of the one first-generation key.
    static DeviceKey legacy(QByteArray key);

    friend bool operator==(const DeviceKey&, const DeviceKey&) = default;
};

} // namespace plivok
