/*
 * Reads whole numbers, alone or as the values of an object, and writes such an object back; map
 * values go through the single-number reader, so both refuse the same numbers.
 */
#include "kit/console/RwInteger.h"

#include "base/Checked.h"

#include <cmath>

namespace plivok {

std::int64_t RwInteger::read(const Json::Value& value, Json::Reader& reader) const
{
    if (!value.is_number_float())
        return Json::Codec<std::int64_t>::read(value, reader);
    const double number = value.get<double>();
    // Must precede the fraction test: an infinity equals its own truncation and would pass it,
    // while NaN equals nothing and would be reported as a fraction.
    if (!std::isfinite(number))
        reader.fail(JsonError::Case::corrupted, QStringLiteral("out of range"));
    if (std::trunc(number) != number)
        reader.fail(JsonError::Case::wrongType, QStringLiteral("expected a whole number"));
    try {
        // The number is whole by now, so the rounding mode changes nothing; what remains is the
        // range, which 1e19 exceeds.
        return roundTo<std::int64_t>(number, Rounding::towardZero);
    } catch (const ArithmeticError&) {
        reader.fail(JsonError::Case::corrupted, QStringLiteral("out of range"));
    }
}

std::map<QString, std::int64_t> RwIntegerMap::read(const Json::Value& value, Json::Reader& reader) const
{
    if (!value.is_object())
        reader.fail(JsonError::Case::wrongType, QStringLiteral("expected an object"));
    std::map<QString, std::int64_t> items;
    for (const auto& [key, item] : value.items()) {
        auto step = reader.enter(key);
        if (item.is_null())
            reader.fail(JsonError::Case::wrongType, QStringLiteral("null"));
        items.insert_or_assign(QString::fromStdString(key), rwInteger.read(item, reader));
    }
    return items;
}

Json::Value RwIntegerMap::write(const std::map<QString, std::int64_t>& items, const Json::Writer&) const
{
    // Starting from an object writes an empty map as {}, not null.
    Json::Value object = Json::Value::object();
    for (const auto& [key, number] : items)
        object[key.toStdString()] = number;
    return object;
}

} // namespace plivok
