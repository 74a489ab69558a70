#pragma once

#include "kit/identity/DeviceCard.h"
#include "kit/ownid/NameDirectoring.h"
#include "kit/ownid/NameDirectoryError.h"
#include "platform/Http.h"

#include <QByteArray>
#include <QByteArrayView>

#include <span>
#include <vector>

namespace plivok {

/// Whether two URLs name one server: scheme and host alike in any case (the host with its escapes
/// decoded), and the same port, 80 for http and 443 otherwise when none is written.
[[nodiscard]] bool sameServer(const UrlText& a, const UrlText& b);

/// The client of the @name directory on the service's web server. Immutable: any number of requests
/// may run at once. Replies are read up to 262,144 bytes; nothing is retried here.
class NameDirectory final : public NameDirectoring {
public:
    static constexpr qint64 replyLimit = 262'144;

    /// The reachable card of an @name's owner: their main device with the post for finders.
    struct Found {
        DeviceCard card;
        friend bool operator==(const Found&, const Found&) = default;
    };

    /// `http` must outlive the directory.
    NameDirectory(UrlText server, HttpClient& http);

    [[nodiscard]] const UrlText& server() const override { return server_; }
    [[nodiscard]] Task<bool> isFree(QString handle, QString token) override;
    [[nodiscard]] Task<QByteArray> claim(SignedPersonCard card, std::optional<QString> find, PersonIdentity key,
                                         QString token) override;
    [[nodiscard]] Task<QByteArray> update(SignedPersonCard card, std::optional<QString> find,
                                          PersonIdentity key) override;
    [[nodiscard]] Task<QByteArray> renewProof(QString handle, PersonIdentity key, WallTime at) override;
    [[nodiscard]] Task<void> release(QString handle, PersonIdentity key, WallTime at) override;

    /// The owner's card only when the reply proves it for exactly this @name; notFound otherwise.
    [[nodiscard]] Task<Found> lookUp(QString handle, std::vector<QByteArray> trusting, WallTime now);
    /// True only when the server says its names are served. Never fails.
    [[nodiscard]] Task<bool> namesAvailable();

    /// The error a refusal means.
    [[nodiscard]] static NameDirectoryError error(int status, QByteArrayView body);
    /// The card a lookup reply proves, or nothing.
    [[nodiscard]] static std::optional<DeviceCard> foundCard(QByteArrayView body, const QString& handle,
                                                             std::span<const QByteArray> trusting, WallTime now);

private:
    [[nodiscard]] Task<QByteArray> send(HttpRequest request);
    [[nodiscard]] HttpRequest request(QByteArray method, QStringView path, HttpHeaders headers,
                                      const std::optional<QByteArray>& body = std::nullopt) const;
    [[nodiscard]] Task<QByteArray> sendCard(QByteArray method, SignedPersonCard card, std::optional<QString> find,
                                            PersonIdentity key, std::optional<QString> token);
    [[nodiscard]] static QByteArray timedBody(const QString& handle, const PersonIdentity& key, WallTime at,
                                              std::string_view label);

    UrlText server_;
    HttpClient& http_;
};

} // namespace plivok
