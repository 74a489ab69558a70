#pragma once

#include "base/UrlText.h"
#include "kit/model/RelayAccount.h"

#include <QString>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace plivok {

/// One encrypted object ready to go: its number in the share or parcel, its file and that file's size.
struct UploadItem {
    std::int64_t object = 0;
    std::filesystem::path file;
    std::int64_t size = 0;

    friend bool operator==(const UploadItem&, const UploadItem&) = default;
};

/// How an object upload proves its right: the account's bearer token, or one share's upload secret.
struct UploadAuth {
    enum class Kind { token, upload };

    Kind kind = Kind::token;
    /// A secret: it goes into its header and nowhere else.
    QString secret;

    [[nodiscard]] static UploadAuth token(QString token) { return {Kind::token, std::move(token)}; }
    [[nodiscard]] static UploadAuth upload(QString secret) { return {Kind::upload, std::move(secret)}; }

    friend bool operator==(const UploadAuth&, const UploadAuth&) = default;
};

/// Where senders hand their encrypted objects. The uploader takes them over and reports through its
/// own callbacks; neither call reports anything itself.
class UploadQueueing {
public:
    virtual ~UploadQueueing() = default;

    /// Returns at once; the objects go in the background.
    virtual void enqueue(QString share, std::vector<UploadItem> items, UrlText server, UploadAuth auth) = 0;
    /// Stops and forgets every upload of the share.
    virtual void cancel(QString share) = 0;

    /// With `parcel`, `token` is a parcel's upload secret; otherwise the account's bearer token.
    void enqueue(QString share, std::vector<UploadItem> items, UrlText server, QString token, bool parcel)
    {
        enqueue(std::move(share), std::move(items), std::move(server),
                parcel ? UploadAuth::upload(std::move(token)) : UploadAuth::token(std::move(token)));
    }
    void enqueue(QString share, std::vector<UploadItem> items, const RelayAccount& account)
    {
        enqueue(std::move(share), std::move(items), account.server, UploadAuth::token(account.token));
    }
};

} // namespace plivok
