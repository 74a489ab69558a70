#pragma once

#include "base/Json.h"
#include "base/UrlText.h"

#include <QString>

namespace plivok {

/// Where someone who found the owner's @name can leave a message: a post id on a relay mailbox.
struct FindKey {
    QString post;
    UrlText server;
    QString box;

    friend bool operator==(const FindKey&, const FindKey&) = default;
};

/// Refuses a bad post, box or server as strictly as a device card, with JsonError.
template <>
struct Json::Codec<FindKey> {
    static FindKey read(const Value& value, Reader& reader);
    static Value write(const FindKey& key, const Writer& writer);
};

} // namespace plivok
