#pragma once

#include "base/Json.h"
#include "base/UrlText.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace plivok {

/// Where a parcel's object goes, and the parcel's upload secret that lets it in.
struct ParcelUpload {
    UrlText server;
    /// A secret: it goes into its header and into the owner-only jobs file, nowhere else.
    QString secret;

    static auto json()
    {
        return Json::fields(Json::field("server", &ParcelUpload::server), Json::field("secret", &ParcelUpload::secret));
    }
    friend bool operator==(const ParcelUpload&, const ParcelUpload&) = default;
};

/// One object to upload, as "uploads.json" keeps it: open until it is done or holds a failure code.
struct UploadJob {
    QString share;
    std::int64_t object = 0;
    /// Relative to the container when the file lies inside it, else absolute.
    QString file;
    std::int64_t size = 0;
    /// Bytes the relay is taken to hold.
    std::int64_t sent = 0;
    bool done = false;
    std::optional<QString> failure;
    /// Retries since the relay last took bytes.
    std::int64_t attempts = 0;
    /// Present for a parcel's object; a web share's object goes with the account's token.
    std::optional<ParcelUpload> parcel;

    [[nodiscard]] bool isOpen() const { return !done && !failure; }
    /// The share id, "|" and the object's number.
    [[nodiscard]] QString key() const { return share + u'|' + QString::number(object); }

    static auto json()
    {
        return Json::fields(Json::field("share", &UploadJob::share), Json::field("object", &UploadJob::object),
                            Json::field("file", &UploadJob::file), Json::field("size", &UploadJob::size),
                            Json::field("sent", &UploadJob::sent), Json::field("done", &UploadJob::done),
                            Json::field("failure", &UploadJob::failure), Json::field("attempts", &UploadJob::attempts),
                            Json::field("parcel", &UploadJob::parcel));
    }
    friend bool operator==(const UploadJob&, const UploadJob&) = default;
};

/// The next step for an object, from what the relay holds of it.
struct UploadStep {
    enum class Kind { upload, done, restart };

    Kind kind = Kind::upload;
    std::int64_t offset = 0;

    /// `received` is none when the relay lists no such object: start over. Zero starts over too, the
    /// whole size is done, and a count outside the object restarts it.
    [[nodiscard]] static UploadStep plan(std::int64_t size, std::optional<std::int64_t> received);

    friend bool operator==(const UploadStep&, const UploadStep&) = default;
};

} // namespace plivok
