#pragma once

#include "base/Clock.h"
#include "base/Json.h"
#include "base/UnixTime.h"
#include "base/UrlText.h"
#include "kit/identity/KeyBytes.h"

#include <QString>

#include <optional>

namespace plivok {

/// A coding agent's offer to be paired: who it is, where its mailbox is on the relay, a key to that
/// mailbox, and when the offer ends. Read from "vesmarick://agent?c=" and the base64url of a small JSON
/// object. Reading checks everything but the expiry, which the pairing judges.
struct AgentLink {
    /// The longest payload read: 4,096 bytes of JSON in unpadded base64.
    static constexpr qsizetype maxPayload = 5462;

    int v = 1;
    /// Base64url of the first 8 bytes of SHA-256 of `pub`.
    QString id;
    QString name;
    Key32 pub{};
    UrlText server;
    /// 22 characters of the base64url alphabet.
    QString box;
    /// 32 bytes in strict base64url; kept as the text.
    QString key;
    /// Carried in whole seconds.
    UnixTime exp;

    AgentLink() = default;
    /// Checks nothing.
    AgentLink(QString id, QString name, const Key32& pub, UrlText server, QString box, QString key, UnixTime exp);

    /// The link when every check passes; never says which one failed.
    [[nodiscard]] static std::optional<AgentLink> read(const UrlText& url, bool allowInsecureLocalhost);
    /// The same with the process's localhost allowance.
    [[nodiscard]] static std::optional<AgentLink> read(const UrlText& url);

    /// Keys sorted, "/" unescaped, no blanks; fractions of `exp` are cut off.
    [[nodiscard]] UrlText url() const;
    /// Only a later `now` than `exp` is past it.
    [[nodiscard]] bool isExpired(WallTime now) const;

    friend bool operator==(const AgentLink&, const AgentLink&) = default;
};

/// Stored as the text of its link. A text that does not read is a corrupted JsonError "zły link
/// agenta"; the reading option for localhost decides as it does for cards.
template <>
struct Json::Codec<AgentLink> {
    static AgentLink read(const Value& value, Reader& reader);
    static Value write(const AgentLink& link, const Writer& writer);
};

} // namespace plivok
