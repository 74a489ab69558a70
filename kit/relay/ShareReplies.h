#pragma once

#include "base/Json.h"
#include "base/UnixTime.h"
#include "kit/relay/Lifetimes.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace plivok {

/// The relay's answer to a new web share.
struct CreatedShare {
    QString id;
    QString code;
    UnixTime expiresAt;
    std::optional<std::int64_t> ttl;
    /// The lifetime counts from the end of the upload.
    bool afterUpload = false;

    static auto json()
    {
        return Json::fields(Json::field("id", &CreatedShare::id), Json::field("code", &CreatedShare::code),
                            Json::field("expiresAt", &CreatedShare::expiresAt), Json::field("ttl", &CreatedShare::ttl),
                            Json::field("afterUpload", &CreatedShare::afterUpload).orDefault(false));
    }
    friend bool operator==(const CreatedShare&, const CreatedShare&) = default;
};

/// A share's lifetime after a change.
struct ShareDeadline {
    UnixTime expiresAt;
    std::optional<std::int64_t> ttl;
    /// As the relay gave it.
    std::optional<bool> ready;

    static auto json()
    {
        return Json::fields(Json::field("expiresAt", &ShareDeadline::expiresAt),
                            Json::field("ttl", &ShareDeadline::ttl), Json::field("ready", &ShareDeadline::ready));
    }
    friend bool operator==(const ShareDeadline&, const ShareDeadline&) = default;
};

/// Where a share or parcel stands on the relay, with how much of each object it holds.
struct ShareStatus {
    static constexpr std::size_t maxObjects = 256;

    struct Object {
        std::optional<std::int64_t> size;
        std::int64_t received = 0;

        static auto json()
        {
            return Json::fields(Json::field("size", &Object::size), Json::field("received", &Object::received));
        }
        friend bool operator==(const Object&, const Object&) = default;
    };

    /// The relay's own word, passed on unchanged.
    QString state;
    std::vector<Object> objects;
    UnixTime expiresAt;
    std::optional<std::int64_t> ttl;

    static auto json()
    {
        return Json::fields(Json::field("state", &ShareStatus::state), Json::field("objects", &ShareStatus::objects),
                            Json::field("expiresAt", &ShareStatus::expiresAt), Json::field("ttl", &ShareStatus::ttl));
    }
    [[nodiscard]] std::optional<Json::Refusal> jsonRefusal() const
    {
        if (objects.size() > maxObjects)
            return Json::Refusal{"objects", QStringLiteral("too many objects")};
        return std::nullopt;
    }
    friend bool operator==(const ShareStatus&, const ShareStatus&) = default;
};

/// What a relay offers beyond the basics. A relay that cannot say offers nothing extra.
struct ServerExtras {
    bool password = false;
    bool ask = false;
    bool opens = false;
    /// Ascending, without repeats, never empty.
    std::vector<ShareTTL> ttls{Lifetimes::defaultShareTTLs.begin(), Lifetimes::defaultShareTTLs.end()};
    /// True exactly when `linkTTLs` is not empty.
    bool link = false;
    /// Ascending, without repeats.
    std::vector<LinkTTL> linkTTLs;
    bool afterUpload = false;

    [[nodiscard]] bool fiveMinutesAfterUpload() const;
    /// Reads a health reply; anything it cannot use reads as the defaults.
    [[nodiscard]] static ServerExtras fromHealth(QByteArrayView body);

    friend bool operator==(const ServerExtras&, const ServerExtras&) = default;
};

} // namespace plivok
