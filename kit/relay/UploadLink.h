#pragma once

#include "base/Json.h"
#include "base/UnixTime.h"
#include "base/UrlText.h"
#include "kit/relay/Lifetimes.h"
#include "kit/relay/ShortLink.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>
#include <string_view>

namespace plivok {

class SecretStore;

/// A plain web link through which others post into this device's mailbox. The relay knows the link's
/// poster id; the mailbox, this device's public key, the poster id and the name travel in the
/// fragment, which browsers never send to the server.
struct UploadLink {
    /// The first field of the fragment.
    static constexpr int version = 1;
    static constexpr qsizetype maxNameBytes = 40;
    /// Short codes use these 32 symbols; I, L, O and U are left out so a code read aloud is not misheard.
    static constexpr std::string_view crockfordAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
    /// The secret store key of the one link a store holds.
    static constexpr std::string_view storeKey = "link";

    /// The poster id: 32 random bytes in base64url.
    QString post;
    UrlText server;
    /// The mailbox id.
    QString box;
    /// This device's public key in base64url.
    QString pub;
    QString name;
    LinkTTL ttl = LinkTTL::day;
    UnixTime createdAt;
    UnixTime expiresAt;

    UploadLink() = default;
    /// The name is cleaned; everything else is kept as given.
    UploadLink(QString post, UrlText server, QString box, QString pub, QStringView name, LinkTTL ttl,
               UnixTime createdAt, UnixTime expiresAt);

    /// A new link with a fresh poster id, living `ttl` from `now`.
    [[nodiscard]] static UploadLink make(const UrlText& server, const QString& box, QByteArrayView pub,
                                         QStringView name, LinkTTL ttl, UnixTime now);

    /// Without invisible characters, trimmed, and cut to whole characters within 40 UTF-8 bytes.
    [[nodiscard]] static QString cleanName(QStringView name);
    /// Six symbols derived from the poster id; nothing unless it is exactly 32 bytes of strict base64url.
    [[nodiscard]] static std::optional<QString> shortID(QStringView post);
    /// The short code of this link's poster id, or the empty text.
    [[nodiscard]] QString shortID() const;
    /// The cleaned name's UTF-8 in base64url.
    [[nodiscard]] static QString nameToken(QStringView name);

    /// The server's scheme (lower-cased), host and port, "/do/" and the code, and the fragment
    /// "1.<box>.<pub>.<post>.<name token>". The server's own path, query and user are not carried over.
    [[nodiscard]] UrlText url() const;
    /// The link as shown: the address of `base`, or of the server when none is given, then "/do/".
    [[nodiscard]] ShortLink shortLink(const std::optional<UrlText>& base = std::nullopt) const;

    /// True while the link has not expired; false from `expiresAt` on.
    [[nodiscard]] bool isActive(UnixTime at) const { return expiresAt > at; }
    [[nodiscard]] bool matches(const UrlText& otherServer, const QString& otherBox) const
    {
        return server == otherServer && box == otherBox;
    }
    [[nodiscard]] bool matches(QByteArrayView publicKey) const;

    /// The stored link; nothing when none is stored or the stored one does not read or is not valid.
    /// Throws KeychainError when the store cannot answer.
    [[nodiscard]] static std::optional<UploadLink> load(const SecretStore& store);
    /// Replaces any stored link. Throws KeychainError, or JsonError when the record cannot be written.
    void save(SecretStore& store) const;
    static void remove(SecretStore& store) noexcept;

    static auto json()
    {
        return Json::fields(Json::field("post", &UploadLink::post), Json::field("server", &UploadLink::server),
                            Json::field("box", &UploadLink::box), Json::field("pub", &UploadLink::pub),
                            Json::field("name", &UploadLink::name), Json::field("ttl", &UploadLink::ttl),
                            Json::field("createdAt", &UploadLink::createdAt),
                            Json::field("expiresAt", &UploadLink::expiresAt));
    }

    friend bool operator==(const UploadLink&, const UploadLink&) = default;
};

} // namespace plivok
