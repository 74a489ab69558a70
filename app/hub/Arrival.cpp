/*
 * Builds the record of a received text or file and converts its id and path to and from JSON. The
 * two factories fill either text or url, never both, and isOutside relies on that to tell them
 * apart. The converters at the end are the ones Arrival::json names for the id and url fields.
 */
#include "app/hub/Arrival.h"

#include "base/Strings.h"

#include <QUrl>

namespace plivok {

Arrival Arrival::inlineText(QString text, WallTime now)
{
    Arrival arrival;
    arrival.id = QUuid::createUuid();
    arrival.name = tx("Tekst");
    arrival.kind = ItemKind::text;
    arrival.text = std::move(text);
    arrival.date = ReferenceTime::from(now);
    return arrival;
}

Arrival Arrival::file(std::filesystem::path where, ItemKind kind, WallTime now)
{
    Arrival arrival;
    arrival.id = QUuid::createUuid();
    // The name is taken from the path here, before the path is moved into url below.
    arrival.name = QString::fromStdString(where.filename().string());
    arrival.kind = kind;
    arrival.url = std::move(where);
    arrival.date = ReferenceTime::from(now);
    return arrival;
}

bool Arrival::isOutside(const std::filesystem::path& downloads) const
{
    if (!url)
        return false;
    // The comparison is purely textual and does not touch the disk, so symbolic links are not
    // resolved. The closing slash keeps a sibling out: with downloads "/a/in", the file "/a/in2/x"
    // counts as outside.
    auto folder = downloads.lexically_normal().string();
    if (!folder.ends_with('/'))
        folder += '/';
    return !url->lexically_normal().string().starts_with(folder);
}

namespace detail {

QUuid UuidText::read(const Json::Value& value, Json::Reader& reader) const
{
    if (!value.is_string())
        reader.fail(JsonError::Case::wrongType, QStringLiteral("expected a string"));
    // QUuid gives a null id for text it cannot parse, so a null id is refused as corrupted.
    const QUuid id = QUuid::fromString(QString::fromStdString(value.get<std::string>()));
    if (id.isNull())
        reader.fail(JsonError::Case::corrupted, QStringLiteral("not a UUID"));
    return id;
}

Json::Value UuidText::write(const QUuid& id, const Json::Writer&) const
{
    return id.toString(QUuid::WithoutBraces).toUpper().toStdString();
}

std::filesystem::path FileUrl::read(const Json::Value& value, Json::Reader& reader) const
{
    if (!value.is_string())
        reader.fail(JsonError::Case::wrongType, QStringLiteral("expected a string"));
    const QUrl url(QString::fromStdString(value.get<std::string>()), QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile())
        reader.fail(JsonError::Case::corrupted, QStringLiteral("not a file URL"));
    return std::filesystem::path(url.toLocalFile().toStdString());
}

Json::Value FileUrl::write(const std::filesystem::path& path, const Json::Writer&) const
{
    return QUrl::fromLocalFile(QString::fromStdString(path.string())).toString(QUrl::FullyEncoded).toStdString();
}

} // namespace detail

} // namespace plivok
