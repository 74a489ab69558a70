#pragma once

#include "base/Base64Url.h"
#include "base/RawValue.h"
#include "base/ReferenceTime.h"
#include "base/UnixTime.h"
#include "base/UrlText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <nlohmann/json.hpp>

#include <array>
#include <concepts>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace plivok {

/// A JSON text that could not be read as the record asked for, or a record that cannot be written.
class JsonError : public std::exception {
public:
    enum class Case {
        malformed,   ///< not JSON at all, or more after the value
        tooDeep,     ///< nested deeper than the reader allows
        missing,     ///< a required key is absent
        wrongType,   ///< a value of another JSON type, null included, where one is required
        corrupted,   ///< the right type, but a value the record refuses
        unencodable, ///< writing: a number that JSON cannot hold
    };

    /// `path` names the value, as in "batch.count" or "items[2].name"; empty for the whole text.
    JsonError(Case which, QString path, QString description = {});

    [[nodiscard]] Case which() const { return which_; }
    [[nodiscard]] const QString& path() const { return path_; }
    [[nodiscard]] const QString& description() const { return description_; }
    [[nodiscard]] const char* what() const noexcept override { return what_.c_str(); }

private:
    Case which_;
    QString path_;
    QString description_;
    std::string what_;
};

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

using Value = nlohmann::ordered_json;

enum class Keys {
    asDeclared,
    /// Reading, "expires_at" fills a field declared as "expiresAt" (a key without "_" matches as
    /// written); writing, "expiresAt" is written "expires_at".
    snakeCase,
};

/// How instants are written and read. By default each time type keeps its own epoch; a document that
/// stores every date one way overrides it for all of them.
enum class Dates { asTyped, referenceSeconds, unixSeconds, unixWholeSeconds };

struct Options {
    /// Keys of every object in byte order, as signed records need; otherwise in declaration order.
    bool sortedKeys = false;
    Keys keys = Keys::asDeclared;
    Dates dates = Dates::asTyped;
    /// Objects and arrays nested deeper than this are refused before anything is built.
    int maxDepth = 64;
    /// Switches that particular codecs consult while reading.
    std::map<std::string, bool, std::less<>> flags;
};

/// A record's refusal of values that were read fine one by one.
struct Refusal {
    std::string_view key;
    QString description;
};

/// The state of one decoding: options and where in the text it is, so that errors can say where.
class Reader {
public:
    explicit Reader(const Options& options) : options_(options) {}

    [[nodiscard]] const Options& options() const { return options_; }
    [[noreturn]] void fail(JsonError::Case which, QString description = {}) const;

    /// While it lives, the reader is inside the member `key` or the element `index`.
    class Step {
    public:
        explicit Step(Reader& reader) : reader_(reader) {}
        ~Step() { reader_.path_.pop_back(); }
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        Reader& reader_;
    };
    [[nodiscard]] Step enter(std::string_view key)
    {
        path_.push_back({key, 0, false});
        return Step{*this};
    }
    [[nodiscard]] Step enter(std::size_t index)
    {
        path_.push_back({{}, index, true});
        return Step{*this};
    }

private:
    struct Segment {
        std::string_view key;
        std::size_t index;
        bool isIndex;
    };
    const Options& options_;
    std::vector<Segment> path_;
};

struct Writer {
    const Options& options;
};

/// The JSON form of a type: `static T read(const Value&, Reader&)` for a value that is not null and
/// `static Value write(const T&, const Writer&)`. Specialise it for types with a form of their own.
template <class T>
struct Codec;

template <class T>
concept Record = requires { T::json(); };

template <class T>
concept Codable = requires(const Value& value, Reader& reader, const T& item, const Writer& writer) {
    { Codec<T>::read(value, reader) } -> std::same_as<T>;
    { Codec<T>::write(item, writer) } -> std::same_as<Value>;
};

/// The codec of a type, as an object; fields take any object shaped like it.
template <class T>
struct Default {
    using Type = T;
    T read(const Value& value, Reader& reader) const { return Codec<T>::read(value, reader); }
    Value write(const T& item, const Writer& writer) const { return Codec<T>::write(item, writer); }
};

namespace detail {
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {
    using Inner = T;
};
} // namespace detail

// ---- Parsing and writing text ----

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

// ---- Fields ----

namespace detail {

/// The members of one object, found by their key as the options spell it.
class Members {
public:
    Members(const Value& object, Keys keys);
    [[nodiscard]] const Value* find(std::string_view key) const;

private:
    const Value& object_;
    std::vector<std::pair<std::string, const Value*>> converted_;
    bool useConverted_ = false;
};

[[nodiscard]] std::string keyAsWritten(std::string_view key, Keys keys);

} // namespace detail

enum class Presence { required, optional, defaulted, lenient };

template <class R, class M, class C>
class Field {
public:
    using Member = M;
    static constexpr bool isOptional = detail::IsOptional<M>::value;

    Field(std::string_view key, M R::* member, C codec)
        : key_(key),
          member_(member),
          codec_(std::move(codec)),
          presence_(isOptional ? Presence::optional : Presence::required)
    {
    }

    /// Absent or null reads as `fallback`; the field is still always written.
    [[nodiscard]] Field orDefault(M fallback) const
    {
        Field copy = *this;
        copy.presence_ = Presence::defaulted;
        copy.fallback_ = std::move(fallback);
        return copy;
    }
    /// Absent, null, or any value that does not read, reads as `fallback`.
    [[nodiscard]] Field lenient(M fallback = M{}) const
    {
        Field copy = *this;
        copy.presence_ = Presence::lenient;
        copy.fallback_ = std::move(fallback);
        return copy;
    }

    [[nodiscard]] std::string_view key() const { return key_; }

    void read(R& record, const detail::Members& members, Reader& reader) const
    {
        const Value* value = members.find(key_);
        auto step = reader.enter(key_);
        M& target = record.*member_;
        if constexpr (requires { codec_.readField(value, reader); })
            target = codec_.readField(value, reader);
        else
            readPresent(target, value, reader);
    }

    void write(const R& record, Value& object, const Writer& writer) const
    {
        const M& source = record.*member_;
        if constexpr (requires { codec_.writeField(source, writer); }) {
            if (std::optional<Value> value = codec_.writeField(source, writer))
                object[detail::keyAsWritten(key_, writer.options.keys)] = std::move(*value);
        } else if constexpr (isOptional) {
            if (!source)
                return;
            object[detail::keyAsWritten(key_, writer.options.keys)] = codec_.write(*source, writer);
        } else {
            object[detail::keyAsWritten(key_, writer.options.keys)] = codec_.write(source, writer);
        }
    }

private:
    /// Only for codecs that read values, not fields, so a field codec needs no `read` of its own.
    void readPresent(M& target, const Value* value, Reader& reader) const
    {
        if (value == nullptr || value->is_null()) {
            switch (presence_) {
            case Presence::required:
                if (value == nullptr)
                    reader.fail(JsonError::Case::missing);
                reader.fail(JsonError::Case::wrongType, QStringLiteral("null"));
            case Presence::optional:
                target = M{};
                return;
            case Presence::defaulted:
            case Presence::lenient:
                target = *fallback_;
                return;
            }
        }
        if (presence_ == Presence::lenient) {
            try {
                target = readValue(*value, reader);
            } catch (const JsonError&) {
                target = *fallback_;
            }
            return;
        }
        target = readValue(*value, reader);
    }

    M readValue(const Value& value, Reader& reader) const
    {
        if constexpr (isOptional)
            return M{codec_.read(value, reader)};
        else
            return codec_.read(value, reader);
    }

    std::string_view key_;
    M R::* member_;
    C codec_;
    Presence presence_;
    std::optional<M> fallback_;
};

/// A field read and written with its type's own codec.
template <class R, class M>
[[nodiscard]] auto field(std::string_view key, M R::* member)
{
    if constexpr (detail::IsOptional<M>::value)
        return Field<R, M, Default<typename detail::IsOptional<M>::Inner>>{key, member, {}};
    else
        return Field<R, M, Default<M>>{key, member, {}};
}

/// A field read and written with `codec`, which handles the member's type (or, for an optional member,
/// the type inside it). A codec that needs to see absence itself instead offers
/// `M readField(const Value* valueOrNull, Reader&)` and `std::optional<Value> writeField(const M&, const Writer&)`,
/// where no value means the key is left out.
template <class R, class M, class C>
[[nodiscard]] auto field(std::string_view key, M R::* member, C codec)
{
    return Field<R, M, C>{key, member, std::move(codec)};
}

template <class... F>
[[nodiscard]] auto fields(F... list)
{
    return std::tuple<F...>{std::move(list)...};
}

// ---- Codecs for use in fields ----

/// Strict unpadded base64url of exactly `count` bytes.
struct Base64UrlOf {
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
    C element;
    bool skipBad = false;

    template <class T = decltype(std::declval<C>().read(std::declval<const Value&>(), std::declval<Reader&>()))>
    std::vector<T> read(const Value& value, Reader& reader) const
    {
        if (!value.is_array())
            reader.fail(JsonError::Case::wrongType, QStringLiteral("expected an array"));
        std::vector<T> items;
        items.reserve(value.size());
        for (std::size_t i = 0; i < value.size(); ++i) {
            auto step = reader.enter(i);
            const Value& item = value[i];
            if (skipBad) {
                try {
                    if (item.is_null())
                        continue;
                    items.push_back(element.read(item, reader));
                } catch (const JsonError&) {
                }
                continue;
            }
            if (item.is_null() && !detail::IsOptional<T>::value)
                reader.fail(JsonError::Case::wrongType, QStringLiteral("null"));
            items.push_back(element.read(item, reader));
        }
        return items;
    }
    template <class T>
    Value write(const std::vector<T>& items, const Writer& writer) const
    {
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

template <std::integral T>
    requires(!std::same_as<T, bool>)
struct Codec<T> {
    static T read(const Value& value, Reader& reader)
    {
        if (value.is_number_unsigned()) {
            const auto number = detail::readUnsigned(value, reader);
            if (!std::in_range<T>(number))
                reader.fail(JsonError::Case::corrupted, QStringLiteral("out of range"));
            return static_cast<T>(number);
        }
        const auto number = detail::readSigned(value, reader);
        if (!std::in_range<T>(number))
            reader.fail(JsonError::Case::corrupted, QStringLiteral("out of range"));
        return static_cast<T>(number);
    }
    static Value write(T item, const Writer&)
    {
        if constexpr (std::is_signed_v<T>)
            return static_cast<std::int64_t>(item);
        else
            return static_cast<std::uint64_t>(item);
    }
};

template <std::floating_point T>
struct Codec<T> {
    static T read(const Value& value, Reader& reader) { return static_cast<T>(detail::readDouble(value, reader)); }
    static Value write(T item, const Writer&) { return detail::writeDouble(static_cast<double>(item)); }
};

template <HasRawValues E>
struct Codec<E> {
    static E read(const Value& value, Reader& reader)
    {
        const auto text = detail::readText(value, reader);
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
        return item ? Codec<T>::write(*item, writer) : Value{};
    }
};

template <class T>
struct Codec<std::vector<T>> {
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
            auto step = reader.enter(key);
            if (item.is_null())
                reader.fail(JsonError::Case::wrongType, QStringLiteral("null"));
            items.insert_or_assign(QString::fromStdString(key), Codec<T>::read(item, reader));
        }
        return items;
    }
    static Value write(const std::map<QString, T>& items, const Writer& writer)
    {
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
        for (std::size_t i = 0; i < N; ++i)
            out[i] = B(std::uint8_t(bytes[qsizetype(i)]));
        return out;
    }
    static Value write(const std::array<B, N>& item, const Writer&)
    {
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
    static Value read(const Value& value, Reader&) { return value; }
    static Value write(const Value& item, const Writer&) { return item; }
};

template <Record R>
struct Codec<R> {
    static R read(const Value& value, Reader& reader)
    {
        if (!value.is_object())
            reader.fail(JsonError::Case::wrongType, QStringLiteral("expected an object"));
        const detail::Members members{value, reader.options().keys};
        R record{};
        std::apply([&](const auto&... each) { (each.read(record, members, reader), ...); }, R::json());
        if constexpr (requires { record.jsonRefusal(); }) {
            if (const std::optional<Refusal> refusal = record.jsonRefusal()) {
                auto step = reader.enter(refusal->key);
                reader.fail(JsonError::Case::corrupted, refusal->description);
            }
        }
        return record;
    }
    static Value write(const R& record, const Writer& writer)
    {
        Value object = Value::object();
        std::apply([&](const auto&... each) { (each.write(record, object, writer), ...); }, R::json());
        return object;
    }
};

} // namespace Json

} // namespace plivok
