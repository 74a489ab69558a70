#pragma once

#include "base/Json.h"

namespace plivok {

/// How every answer of the console server is read: a member written "bez_ruchu" fills the field `bezRuchu`,
/// and times are plain numbers of seconds since 1970. Keys of maps inside a record stay as the server sent them.
[[nodiscard]] inline const Json::Options& rwJsonOptions()
{
    static const Json::Options options{.keys = Json::Keys::snakeCase, .dates = Json::Dates::unixSeconds};
    return options;
}

} // namespace plivok
