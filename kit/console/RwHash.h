#pragma once

#include "base/Json.h"

#include <QHashFunctions>

#include <cstddef>

namespace plivok {

/// The hash of a console record over all its fields, taken from its JSON form: there 0 and -0 are written
/// alike, an absent optional leaves no key and maps are in key order, so records that compare equal hash
/// alike. A record holding an infinity or NaN (only one built by hand can) hashes to the seed alone, which
/// keeps that promise too.
template <Json::Record R>
[[nodiscard]] std::size_t rwHash(const R& record, std::size_t seed)
{
    try {
        return qHash(Json::dump(Json::toValue(record)), seed);
    } catch (const JsonError&) {
        return seed;
    }
}

} // namespace plivok
