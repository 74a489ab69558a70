/*
 * Builds shares and works out how long they last, from the upload's end or between their two
 * dates.
 */
#include "kit/relay/ActiveShare.h"

namespace plivok {

ActiveShare ActiveShare::make(QString id, QString code, UnixTime createdAt, UnixTime expiresAt, QString title,
                              std::int64_t itemCount, bool asks, std::optional<UnixTime> opensAt,
                              std::optional<std::int64_t> ttl, bool afterUpload)
{
    return {std::move(id), std::move(code), createdAt, expiresAt,   std::move(title), itemCount,
            asks,          opensAt,         ttl,       afterUpload, afterUpload};
}

double ActiveShare::duration() const
{
    // A ttl of 3600 gives 3600 whatever the dates say; a missing, zero or negative one falls back
    // to them.
    if (afterUpload && ttl && *ttl > 0)
        return double(*ttl);
    return expiresAt.seconds - createdAt.seconds;
}

} // namespace plivok
