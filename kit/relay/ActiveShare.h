#pragma once

#include "base/Json.h"
#include "base/UnixTime.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace plivok {

/// One web share this device keeps, as listed in the share list.
struct ActiveShare {
    QString id;
    QString code;
    UnixTime createdAt;
    UnixTime expiresAt;
    QString title;
    std::int64_t itemCount = 0;
    bool asks = true;
    /// When a share sent to open later opens.
    std::optional<UnixTime> opensAt;
    /// Its lifetime from the end of the upload, when `afterUpload` is set.
    std::optional<std::int64_t> ttl;
    bool afterUpload = false;
    /// Its upload has not finished.
    bool awaitingUpload = false;

    /// A share whose lifetime runs from the end of its upload starts awaiting it.
    [[nodiscard]] static ActiveShare make(QString id, QString code, UnixTime createdAt, UnixTime expiresAt,
                                          QString title, std::int64_t itemCount, bool asks,
                                          std::optional<UnixTime> opensAt, std::optional<std::int64_t> ttl,
                                          bool afterUpload);

    [[nodiscard]] bool isLocked(UnixTime at) const { return opensAt && *opensAt > at; }
    [[nodiscard]] bool isLive(UnixTime at) const { return awaitingUpload || expiresAt > at; }
    /// In seconds.
    [[nodiscard]] double duration() const;

    static auto json()
    {
        return Json::fields(
            Json::field("id", &ActiveShare::id), Json::field("code", &ActiveShare::code),
            Json::field("createdAt", &ActiveShare::createdAt), Json::field("expiresAt", &ActiveShare::expiresAt),
            Json::field("title", &ActiveShare::title), Json::field("itemCount", &ActiveShare::itemCount),
            Json::field("asks", &ActiveShare::asks).lenient(true),
            Json::field("opensAt", &ActiveShare::opensAt).lenient(std::nullopt),
            Json::field("ttl", &ActiveShare::ttl).lenient(std::nullopt),
            Json::field("afterUpload", &ActiveShare::afterUpload).lenient(false),
            Json::field("awaitingUpload", &ActiveShare::awaitingUpload).lenient(false));
    }

    friend bool operator==(const ActiveShare&, const ActiveShare&) = default;
};

} // namespace plivok
