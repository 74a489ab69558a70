#pragma once

#include "base/Clock.h"
#include "kit/link/DeviceKey.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

namespace plivok {

class SharedStore;

/// This computer's standing invitation to the owner's phones, kept in the store the owner's devices
/// share: a phone that reads it may enrol without a code. It does not expire; `at` only orders them.
struct MacInvite {
    static constexpr qsizetype maxNameCharacters = 64;

    QString mac;
    QString name;
    QString invite;
    QByteArray key;
    WallTime at;

    /// The name cleaned: no control or format characters, trimmed, at most 64 characters, "Mac" when
    /// nothing is left.
    MacInvite(QString mac, QStringView name, QString invite, QByteArray key, WallTime at);
    /// A new invitation with a fresh id and key.
    [[nodiscard]] static MacInvite make(QString mac, QStringView name, WallTime at);

    [[nodiscard]] static QString cleanName(QStringView name);
    [[nodiscard]] DeviceKey deviceKey() const { return DeviceKey::device(invite, key); }

    /// Keys sorted, "/" unescaped, `at` in whole seconds since 1970.
    [[nodiscard]] QByteArray toJson() const;
    /// Throws JsonError naming the first field that fails.
    [[nodiscard]] static MacInvite fromJson(QByteArrayView json);

    friend bool operator==(const MacInvite&, const MacInvite&) = default;
};

/// One invitation per computer in the shared store, under "mac." + its id.
class MacInviteStore {
public:
    explicit MacInviteStore(SharedStore& store) : store_(store) {}

    [[nodiscard]] static QString keyOf(QStringView mac);

    /// Nothing when none is stored, when it does not read or names another computer. Throws the
    /// store's error.
    [[nodiscard]] std::optional<MacInvite> invite(const QString& mac) const;
    /// Throws the store's error.
    void save(const MacInvite& invite);
    /// This computer's invitation under its present name, made or renamed as needed; the id and key
    /// stay for as long as it is stored. Nothing when the store cannot be read; the old one when the
    /// new one cannot be saved.
    [[nodiscard]] std::optional<MacInvite> current(const QString& mac, QStringView name, WallTime now);
    /// Every readable invitation, newest first. Never throws.
    [[nodiscard]] std::vector<MacInvite> all() const;

private:
    SharedStore& store_;
};

} // namespace plivok
