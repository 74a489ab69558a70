#pragma once

#include "base/JsonError.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <concepts>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace plivok {

/// What every JSON codec works with: the value as nlohmann-json holds it, the options of one reading or
/// writing, the reader that knows where in the text it is so that errors can say where, and the shape of
/// a codec itself.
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

} // namespace Json

} // namespace plivok
