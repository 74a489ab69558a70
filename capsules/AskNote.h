#pragma once

#include "base/Json.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace plivok {

/// What one device asks another for.
enum class AskWant { photo, video, file, text, any };

constexpr auto rawValues(AskWant)
{
    using namespace std::string_view_literals;
    return std::array{std::pair{AskWant::photo, "photo"sv}, std::pair{AskWant::video, "video"sv},
                      std::pair{AskWant::file, "file"sv}, std::pair{AskWant::text, "text"sv},
                      std::pair{AskWant::any, "any"sv}};
}

/// A want of any other name is a request for anything.
[[nodiscard]] AskWant askWant(std::string_view raw);

/// A want as stored: a text of any other name reads as a request for anything.
struct AnyAskWant {
    AskWant read(const Json::Value& value, Json::Reader& reader) const
    {
        return askWant(Json::detail::readText(value, reader));
    }
    Json::Value write(AskWant want, const Json::Writer&) const { return std::string(rawValue(want)); }
};

/// How pressing a request is, for the answering side.
enum class AskUrgency { normal, starred };

constexpr auto rawValues(AskUrgency)
{
    using namespace std::string_view_literals;
    return std::array{std::pair{AskUrgency::normal, "normal"sv}, std::pair{AskUrgency::starred, "starred"sv}};
}

/// A request for a thing, as it travels and as the asked side keeps it.
struct AskNote {
    QString id;
    /// Cleaned: one line of at most 240 characters.
    QString text;
    AskWant want = AskWant::any;
    /// Seconds the request stays open.
    std::int64_t ttl = 300;
    /// Only for a video: how long it should be.
    std::optional<std::int64_t> seconds;

    /// Cleans the text and holds the numbers to their ranges; the id is taken as it is.
    [[nodiscard]] static AskNote make(QString id, QStringView text, AskWant want, std::int64_t ttl,
                                      std::optional<std::int64_t> seconds);
    /// One line: white space runs become one space, control and format characters go, then at most
    /// 240 characters remain.
    [[nodiscard]] static QString clean(QStringView text);

    /// The stored form: no version, no cleaning and no clamping.
    static auto json()
    {
        return Json::fields(Json::field("id", &AskNote::id), Json::field("text", &AskNote::text),
                            Json::field("want", &AskNote::want, AnyAskWant{}), Json::field("ttl", &AskNote::ttl),
                            Json::field("seconds", &AskNote::seconds));
    }

    friend bool operator==(const AskNote&, const AskNote&) = default;
};

/// The answer to a request: the things came, or the asked owner said no.
struct AskReply {
    QString reply;
    bool declined = false;

    static auto json()
    {
        return Json::fields(Json::field("reply", &AskReply::reply), Json::field("declined", &AskReply::declined));
    }

    friend bool operator==(const AskReply&, const AskReply&) = default;
};

/// A fresh request or parcel id: 16 random bytes as unpadded base64url, 22 characters.
[[nodiscard]] QString randomID();
/// Exactly 22 characters of the base64url alphabet.
[[nodiscard]] bool isBase64URLID(QStringView text);

/// The answering side's trust rule for a request: refused exactly when the flag is set; the value plays
/// no part.
namespace AskTrust {
[[nodiscard]] inline bool allows(QStringView /*value*/, bool flagged)
{
    return !flagged;
}
} // namespace AskTrust

} // namespace plivok
