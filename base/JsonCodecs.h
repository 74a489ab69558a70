/*
 * Pairs, for each supported type, a read from a JSON value with a write back to one. Codec<T> is
 * chosen by the type at compile time, while codec objects such as Base64UrlOf are given to a field
 * that wants another form. Containers do no conversion of their own: they check the outer shape,
 * enter each element or key on the Reader and pass the element to its codec, so codecs nest
 * freely. A read that does not fit ends in a JsonError thrown through the Reader, never in a
 * default value.
 */
#pragma once

#include "base/Base64Url.h"
#include "base/JsonReader.h"
#include "base/RawValue.h"
#include "base/ReferenceTime.h"
#include "base/UnixTime.h"
#include "base/UrlText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace plivok {

/// The JSON forms of the plain types, and the other forms a field may ask for instead.
namespace Json {

// ---- Codecs for use in fields ----

/// Strict unpadded base64url of exactly `count` bytes.
struct Base64UrlOf {
    // Counts decoded bytes, not characters: 32 bytes are 43 characters of unpadded text. The
    // length is checked on reading, so the caller of write has to supply the right number of
    // bytes.
    qsizetype count;
    QByteArray read(const Value& value, Reader& reader) const;
    Value write(const QByteArray& bytes, const Writer&) const;
};
[[nodiscard]] inline Base64UrlOf base64url(qsizetype count)
{
    return {count};
}

/// Base64 in either alphabet, padded or not, as some peers write it.
struct LenientBase64Url {
    QByteArray read(const Value& value, Reader& reader) const;
    Value write(const QByteArray& bytes, const Writer&) const;
};
inline constexpr LenientBase64Url lenientBase64url{};

/// Standard padded base64, the default byte form of other platforms' coders.
struct StandardBase64 {
    QByteArray read(const Value& value, Reader& reader) const;
    Value write(const QByteArray& bytes, const Writer&) const;
};
inline constexpr StandardBase64 standardBase64{};

/// An array read with `element`; with `skipBad`, elements that do not read are left out silently.
template <class C>
struct ArrayOf {
    // Any object with matching read and write members will do, including another ArrayOf for
    // nested arrays.
    C element;
    bool skipBad = false;

    // The element type is whatever the codec's read returns, so callers need not name it.
    template <class T = decltype(std::declval<C>().read(std::declval<const Value&>(), std::declval<Reader&>()))>
    std::vector<T> read(const Value& value, Reader& reader) const
    {
        if (!value.is_array())
            reader.fail(JsonError::Case::wrongType, QStringLiteral("expected an array"));
        std::vector<T> items;
        // An upper bound when bad elements are skipped, the exact size otherwise.
        items.reserve(value.size());
        for (std::size_t i = 0; i < value.size(); ++i) {
            // Held in a named variable so that it lives until the end of the iteration, while the
            // element is read; a failure in the third element is then reported at index 2.
            auto step = reader.enter(i);
            const Value& item = value[i];
            // With integer elements, [1,"x",null,2] reads as 1 and 2 here, whereas the strict
            // branch refuses the whole array at index 1. Null is dropped before the codec sees it,
            // even for optional elements.
            if (skipBad) {
                try {
                    if (item.is_null())
                        continue;
                    items.push_back(element.read(item, reader));
                } catch (const JsonError&) {
                }
                continue;
            }
            // Null is a legal element only where the type can express it, so [1,null] reads as a
            // vector of optionals but not of integers.
            if (item.is_null() && !detail::IsOptional<T>::value)
                reader.fail(JsonError::Case::wrongType, QStringLiteral("null"));
            items.push_back(element.read(item, reader));
        }
        return items;
    }
    template <class T>
    Value write(const std::vector<T>& items, const Writer& writer) const
    {
        // Starting from an explicit array makes an empty vector come out as [] and not as null.
        Value array = Value::array();
        for (const auto& item : items)
            array.push_back(element.write(item, writer));
        return array;
    }
};

template <class C>
[[nodiscard]] ArrayOf<C> arrayOf(C element)
{
    return {std::move(element), false};
}

/// An array of which only the elements that read are kept, in their order.
template <class T>
[[nodiscard]] ArrayOf<Default<T>> skippingBad()
{
    return {{}, true};
}
template <class C>
[[nodiscard]] ArrayOf<C> skippingBad(C element)
{
    return {std::move(element), true};
}

// ---- Codecs of types ----

namespace detail {
// These readers return only when the value fits and otherwise throw through the Reader, so the
// codecs below use their results without further checks. The view from readText must not outlive
// the value.
[[nodiscard]] bool readBool(const Value& value, Reader& reader);
[[nodiscard]] QString readString(const Value& value, Reader& reader);
[[nodiscard]] double readDouble(const Value& value, Reader& reader);
[[nodiscard]] Value writeDouble(double number);
[[nodiscard]] std::int64_t readSigned(const Value& value, Reader& reader);
[[nodiscard]] std::uint64_t readUnsigned(const Value& value, Reader& reader);
[[nodiscard]] std::string_view readText(const Value& value, Reader& reader);
[[nodiscard]] QByteArray readBytes(const Value& value, Reader& reader, std::optional<qsizetype> count);
[[nodiscard]] Value writeText(const QString& text);
} // namespace detail

template <>
struct Codec<bool> {
    static bool read(const Value& value, Reader& reader) { return detail::readBool(value, reader); }
    static Value write(bool item, const Writer&) { return item; }
};

template <>
struct Codec<QString> {
    static QString read(const Value& value, Reader& reader) { return detail::readString(value, reader); }
    static Value write(const QString& item, const Writer&) { return detail::writeText(item); }
};

// Covers all integer widths with one codec; bool is integral to the language too but has its own
// JSON form above.
template <std::integral T>
    requires(!std::same_as<T, bool>)
struct Codec<T> {
    static T read(const Value& value, Reader& reader)
    {
        // Large unsigned numbers must not pass through the signed reader: 18446744073709551615
        // fits a 64-bit unsigned T but not an int64.
        if (value.is_number_unsigned()) {
            const auto number = detail::readUnsigned(value, reader);
            if (!std::in_range<T>(number))
                reader.fail(JsonError::Case::corrupted, QStringLiteral("out of range"));
            return static_cast<T>(number);
        }
        // Takes negative numbers, and also non-negative ones that a Value built in code holds as
        // signed. For an unsigned T, -1 is read here and then refused by the range check. Values
        // that are not integers are refused by readSigned.
        const auto number = detail::readSigned(value, reader);
        if (!std::in_range<T>(number))
            reader.fail(JsonError::Case::corrupted, QStringLiteral("out of range"));
        return static_cast<T>(number);
    }
    static Value write(T item, const Writer&)
    {
        // Widening to 64 bits of the same signedness keeps the number exact and makes the Value
        // hold an integer, even for character-sized types.
        if constexpr (std::is_signed_v<T>)
            return static_cast<std::int64_t>(item);
        else
            return static_cast<std::uint64_t>(item);
    }
};

template <std::floating_point T>
struct Codec<T> {
    // A whole number such as 3 is accepted, as it has to be, since 3.0 is written without a
    // fraction.
    static T read(const Value& value, Reader& reader) { return static_cast<T>(detail::readDouble(value, reader)); }
    static Value write(T item, const Writer&) { return detail::writeDouble(static_cast<double>(item)); }
};

template <HasRawValues E>
struct Codec<E> {
    static E read(const Value& value, Reader& reader)
    {
        const auto text = detail::readText(value, reader);
        // The match is against the raw values of the enumeration; a string that is none of them is
        // refused, not mapped to a fallback.
        const auto item = fromRawValue<E>(text);
        if (!item)
            reader.fail(JsonError::Case::corrupted, QStringLiteral("unknown value"));
        return *item;
    }
    static Value write(E item, const Writer&) { return std::string(rawValue(item)); }
};

template <class T>
struct Codec<std::optional<T>> {
    static std::optional<T> read(const Value& value, Reader& reader)
    {
        if (value.is_null())
            return std::nullopt;
        return Codec<T>::read(value, reader);
    }
    static Value write(const std::optional<T>& item, const Writer& writer)
    {
        // An unset item becomes null, which keeps its place in an array: 1, unset, 2 is written as
        // [1,null,2] and reads back the same.
        return item ? Codec<T>::write(*item, writer) : Value{};
    }
};

template <class T>
struct Codec<std::vector<T>> {
    // Uses the strict form, with skipBad left false, so one bad element refuses the whole vector.
    static std::vector<T> read(const Value& value, Reader& reader) { return ArrayOf<Default<T>>{}.read(value, reader); }
    static Value write(const std::vector<T>& items, const Writer& writer)
    {
        return ArrayOf<Default<T>>{}.write(items, writer);
    }
};

template <class T>
struct Codec<std::map<QString, T>> {
    static std::map<QString, T> read(const Value& value, Reader& reader)
    {
        if (!value.is_object())
            reader.fail(JsonError::Case::wrongType, QStringLiteral("expected an object"));
        std::map<QString, T> items;
        for (const auto& [key, item] : value.items()) {
            // Entering the key puts it in the path, so the error names the member that failed.
            auto step = reader.enter(key);
            if (item.is_null())
                reader.fail(JsonError::Case::wrongType, QStringLiteral("null"));
            items.insert_or_assign(QString::fromStdString(key), Codec<T>::read(item, reader));
        }
        return items;
    }
    static Value write(const std::map<QString, T>& items, const Writer& writer)
    {
        // As with arrays, an empty map must come out as {} and not as null.
        Value object = Value::object();
        for (const auto& [key, item] : items)
            object[key.toStdString()] = Codec<T>::write(item, writer);
        return object;
    }
};

/// Bytes: strict unpadded base64url, any length.
template <>
struct Codec<QByteArray> {
    static QByteArray read(const Value& value, Reader& reader)
    {
        return detail::readBytes(value, reader, std::nullopt);
    }
    static Value write(const QByteArray& item, const Writer&) { return Base64Url::encode(item).toStdString(); }
};

/// Fixed-size bytes, such as keys: strict unpadded base64url of exactly N bytes.
template <class B, std::size_t N>
    requires(std::same_as<B, std::uint8_t> || std::same_as<B, std::byte>)
struct Codec<std::array<B, N>> {
    static std::array<B, N> read(const Value& value, Reader& reader)
    {
        const auto bytes = detail::readBytes(value, reader, qsizetype(N));
        std::array<B, N> out{};
        // readBytes has already refused other lengths, so the index stays in range. Going through
        // uint8_t turns a char that is negative where char is signed into its byte value, so -1
        // becomes 255.
        for (std::size_t i = 0; i < N; ++i)
            out[i] = B(std::uint8_t(bytes[qsizetype(i)]));
        return out;
    }
    static Value write(const std::array<B, N>& item, const Writer&)
    {
        // The view covers the array in place, so the bytes are encoded without first being copied
        // into a QByteArray.
        return Base64Url::encode(QByteArrayView(reinterpret_cast<const char*>(item.data()), qsizetype(N)))
            .toStdString();
    }
};

template <>
struct Codec<UnixTime> {
    static UnixTime read(const Value& value, Reader& reader);
    static Value write(UnixTime item, const Writer& writer);
};

template <>
struct Codec<ReferenceTime> {
    static ReferenceTime read(const Value& value, Reader& reader);
    static Value write(ReferenceTime item, const Writer& writer);
};

/// A URL as a string, kept as written; a string that is not a URL is refused.
template <>
struct Codec<UrlText> {
    static UrlText read(const Value& value, Reader& reader);
    static Value write(const UrlText& item, const Writer&) { return detail::writeText(item.text()); }
};

/// Any JSON, passed through untouched, for parts that another reader checks.
template <>
struct Codec<Value> {
    // Returns a copy of the whole subtree, so the result does not depend on the life of the parsed
    // document.
    static Value read(const Value& value, Reader&) { return value; }
    static Value write(const Value& item, const Writer&) { return item; }
};

} // namespace Json

} // namespace plivok
