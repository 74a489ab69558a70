#pragma once

#include "base/Json.h"
#include "base/UrlText.h"
#include "platform/SecretStore.h"

#include <QString>

#include <optional>
#include <vector>

namespace plivok {

/// A post id that is to be withdrawn from a relay mailbox and that the relay has not yet confirmed gone.
struct PendingPoster {
    QString post;
    QString box;
    /// Nothing when no relay account was known; a retry then asks the server it is given.
    std::optional<UrlText> server;

    /// The list holds one record per post and box, whatever the server.
    [[nodiscard]] bool sameWithdrawal(const PendingPoster& other) const
    {
        return post == other.post && box == other.box;
    }

    static auto json()
    {
        return Json::fields(Json::field("post", &PendingPoster::post), Json::field("box", &PendingPoster::box),
                            Json::field("server", &PendingPoster::server));
    }

    friend bool operator==(const PendingPoster&, const PendingPoster&) = default;
};

/// The withdrawals still owed, kept as one secret so that they survive a restart. Blocks on the store.
class PendingPosters {
public:
    static constexpr std::size_t maxKept = 256;
    static constexpr auto storeKey = "people.pending";

    /// Absent and unreadable contents both give the empty list. Throws the store's error.
    [[nodiscard]] static std::vector<PendingPoster> load(const SecretStore& store);
    /// The newest `maxKept` records; an empty list removes the item. Throws the store's error.
    static void save(SecretStore& store, std::vector<PendingPoster> list);
};

} // namespace plivok
