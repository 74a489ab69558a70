#pragma once

#include "base/Task.h"

#include <QString>

namespace plivok {

/// Adds and removes posters of a mailbox on one relay: the ids that may post into it. Both fail with
/// RelayAPIError or the transport's HttpError.
class PosterRegistry {
public:
    virtual ~PosterRegistry() = default;

    /// `kind` is the relay's word for the poster, such as "contact".
    [[nodiscard]] virtual Task<void> addPoster(QString post, QString kind, QString box, QString readKey) = 0;
    [[nodiscard]] virtual Task<void> removePoster(QString post, QString box, QString readKey) = 0;
};

} // namespace plivok
