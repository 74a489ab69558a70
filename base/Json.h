#pragma once

#include "base/JsonCodecs.h"
#include "base/JsonError.h"
#include "base/JsonFields.h"
#include "base/JsonReader.h"

#include <QByteArray>
#include <QByteArrayView>

namespace plivok {

/// Records declared once for reading and writing.
///
/// A record type lists its fields in a static function:
///
///     static auto json()
///     {
///         return Json::fields(Json::field("name", &ItemHeader::name),
///                             Json::field("attachment", &ItemHeader::attachment),
///                             Json::field("sit", &CapsuleTerm::sit).orDefault(false),
///                             Json::field("asks", &DeviceCard::asks).lenient(true),
///                             Json::field("proof", &NameGift::proof, Json::base64url(72)));
///     }
///
/// A plain member is required; a `std::optional` member is left out when unset and reads as unset when
/// the key is absent or null. Unknown keys are ignored. Integers are exact over the whole 64-bit range
/// and never pass through a double; a value of the wrong JSON type is refused, not converted. Bytes are
/// strict unpadded base64url unless a codec says otherwise; enumerations are their raw values
/// (base/RawValue.h). A record may also define `std::optional<Json::Refusal> jsonRefusal() const`,
/// asked after its fields are read, to refuse values that are each fine but wrong together.
namespace Json {

/// Parses one JSON value, refusing text nested deeper than `options.maxDepth`.
[[nodiscard]] Value parse(QByteArrayView text, const Options& options = {});
/// Compact text: no blanks, "/" not escaped, UTF-8 as it is; keys sorted when the options say so.
[[nodiscard]] QByteArray dump(const Value& value, const Options& options = {});

template <Codable T>
[[nodiscard]] T fromValue(const Value& value, const Options& options = {})
{
    Reader reader{options};
    if (value.is_null() && !detail::IsOptional<T>::value)
        reader.fail(JsonError::Case::wrongType, QStringLiteral("null"));
    return Codec<T>::read(value, reader);
}

template <Codable T>
[[nodiscard]] Value toValue(const T& item, const Options& options = {})
{
    return Codec<T>::write(item, Writer{options});
}

/// Throws JsonError; never anything else, whatever the bytes.
template <Codable T>
[[nodiscard]] T decode(QByteArrayView text, const Options& options = {})
{
    return fromValue<T>(parse(text, options), options);
}

template <Codable T>
[[nodiscard]] QByteArray encode(const T& item, const Options& options = {})
{
    return dump(toValue(item, options), options);
}

} // namespace Json

} // namespace plivok
