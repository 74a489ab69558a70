#pragma once

#include "base/JsonReader.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace plivok {

/// A record's JSON form, declared once as a list of its fields and used both ways (see base/Json.h).
namespace Json {

/// A record's refusal of values that were read fine one by one.
struct Refusal {
    std::string_view key;
    QString description;
};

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
