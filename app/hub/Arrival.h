#pragma once

#include "base/Json.h"
#include "base/ReferenceTime.h"
#include "kit/model/ItemKind.h"

#include <QString>
#include <QUuid>

#include <filesystem>
#include <optional>

namespace plivok {

/// One thing the owner received: a file where it landed, or a text kept inline.
struct Arrival {
    QUuid id;
    /// The file's final name, or "Tekst" for inline text.
    QString name;
    ItemKind kind = ItemKind::file;
    std::optional<std::filesystem::path> url;
    std::optional<QString> text;
    ReferenceTime date;

    [[nodiscard]] static Arrival inlineText(QString text, WallTime now);
    [[nodiscard]] static Arrival file(std::filesystem::path where, ItemKind kind, WallTime now);

    /// True for a file that lies outside `downloads` (a fallback folder, or still in staging).
    [[nodiscard]] bool isOutside(const std::filesystem::path& downloads) const;

    static auto json();

    friend bool operator==(const Arrival&, const Arrival&) = default;
};

namespace detail {

/// The id as upper-case hyphenated text, as other platforms write it.
struct UuidText {
    QUuid read(const Json::Value& value, Json::Reader& reader) const;
    Json::Value write(const QUuid& id, const Json::Writer&) const;
};

/// A local file as a "file:" URL.
struct FileUrl {
    std::filesystem::path read(const Json::Value& value, Json::Reader& reader) const;
    Json::Value write(const std::filesystem::path& path, const Json::Writer&) const;
};

} // namespace detail

inline auto Arrival::json()
{
    return Json::fields(Json::field("id", &Arrival::id, detail::UuidText{}), Json::field("name", &Arrival::name),
                        Json::field("kind", &Arrival::kind), Json::field("url", &Arrival::url, detail::FileUrl{}),
                        Json::field("text", &Arrival::text), Json::field("date", &Arrival::date));
}

} // namespace plivok
