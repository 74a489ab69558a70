#pragma once

#include "base/Json.h"

#include <QString>

#include <cstdint>
#include <map>

namespace plivok {

/// A whole number of a console answer. The server may write a count as 3 or as 3.0 (or 3e0): any number
/// with no fraction that fits 64 bits is taken exactly; a fraction, a value beyond 64 bits or an infinity
/// is refused, never rounded or wrapped.
struct RwInteger {
    [[nodiscard]] std::int64_t read(const Json::Value& value, Json::Reader& reader) const;
    [[nodiscard]] Json::Value write(std::int64_t number, const Json::Writer&) const { return number; }
};
inline constexpr RwInteger rwInteger{};

/// An object of whole numbers, under keys kept exactly as the server wrote them. A null value is refused.
struct RwIntegerMap {
    [[nodiscard]] std::map<QString, std::int64_t> read(const Json::Value& value, Json::Reader& reader) const;
    [[nodiscard]] Json::Value write(const std::map<QString, std::int64_t>& items, const Json::Writer&) const;
};
inline constexpr RwIntegerMap rwIntegerMap{};

} // namespace plivok
