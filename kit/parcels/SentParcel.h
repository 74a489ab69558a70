#pragma once

#include "base/Json.h"
#include "base/UnixTime.h"
#include "base/UrlText.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace plivok {

/// A parcel the relay accepted, by which it is followed afterwards. `upload` is the parcel's secret: it
/// authorises its uploads, state and withdrawal, so whatever stores this record keeps it private.
struct SentParcel {
    /// The relay's delivery id.
    QString id;
    QString share;
    QString upload;
    UrlText server;
    /// The recipient device's card id.
    QString to;
    /// Kept here only; never sent.
    QString title;
    std::int64_t itemCount = 0;
    UnixTime createdAt;
    std::optional<UnixTime> opensAt;

    static auto json()
    {
        return Json::fields(Json::field("id", &SentParcel::id), Json::field("share", &SentParcel::share),
                            Json::field("upload", &SentParcel::upload), Json::field("server", &SentParcel::server),
                            Json::field("to", &SentParcel::to), Json::field("title", &SentParcel::title),
                            Json::field("itemCount", &SentParcel::itemCount),
                            Json::field("createdAt", &SentParcel::createdAt),
                            Json::field("opensAt", &SentParcel::opensAt));
    }

    friend bool operator==(const SentParcel&, const SentParcel&) = default;
};

} // namespace plivok
