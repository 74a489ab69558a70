#pragma once

#include "base/Clock.h"
#include "base/Json.h"
#include "base/ReferenceTime.h"
#include "base/UrlText.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace plivok {

/// The owner's current address for card-exchange invitations: a post id registered on the relay
/// mailbox, handed out while it is young enough to outlive the exchange.
struct InviteKey {
    /// How long the relay keeps the post, and the last stretch of it in which the key is no longer
    /// handed out.
    static constexpr std::int64_t lifetime = 2'592'000;
    static constexpr std::int64_t margin = 604'800;
    static constexpr auto storeKey = "invite";

    QString post;
    ReferenceTime createdAt;
    UrlText server;
    QString box;

    [[nodiscard]] static InviteKey make(UrlText server, QString box, WallTime now);

    /// For this server and box, and at most 23 days old.
    [[nodiscard]] bool isUsable(const UrlText& server, const QString& box, WallTime now) const;
    /// For this server and box, and younger than its life on the relay.
    [[nodiscard]] bool isValid(const UrlText& server, const QString& box, WallTime now) const;

    /// The saved key, or nothing when none is saved or what is saved does not read. Throws the store's
    /// error when it cannot say. `Store` is this device's secret store.
    template <class Store>
    [[nodiscard]] static std::optional<InviteKey> stored(const Store& store)
    {
        const std::optional<QByteArray> bytes = store.load(QString::fromLatin1(storeKey));
        return bytes ? fromStored(*bytes) : std::nullopt;
    }
    /// Throws the store's error.
    template <class Store>
    void save(Store& store) const
    {
        store.write(storedForm(), QString::fromLatin1(storeKey));
    }

    [[nodiscard]] QByteArray storedForm() const;
    /// The saved form read back; nothing for a damaged or foreign value.
    [[nodiscard]] static std::optional<InviteKey> fromStored(QByteArrayView bytes);

    static auto json()
    {
        return Json::fields(Json::field("post", &InviteKey::post), Json::field("createdAt", &InviteKey::createdAt),
                            Json::field("server", &InviteKey::server), Json::field("box", &InviteKey::box));
    }

    friend bool operator==(const InviteKey&, const InviteKey&) = default;
};

} // namespace plivok
