/*
 * Reads and writes the people list with one set of JSON options for both directions, so load
 * decodes dates in the form save encodes; load reports failures in its result, while save lets
 * them throw.
 */
#include "kit/people/PeopleFile.h"

#include "base/PrivateFile.h"

#include <system_error>

namespace plivok {

Json::Options PeopleFile::options()
{
    Json::Options options;
    options.dates = Json::Dates::referenceSeconds;
    return options;
}

PeopleFile::Loaded PeopleFile::load(const std::filesystem::path& file)
{
    std::error_code error;
    // symlink_status does not follow a link, so a dangling link goes on to the read instead of
    // passing for a missing file and an empty list.
    const auto status = std::filesystem::symlink_status(file, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return {};
    const std::optional<QByteArray> bytes = PrivateFile::read(file);
    if (!bytes)
        return {Loaded::Case::unreadable, {}, QStringLiteral("odczyt")};
    try {
        return {Loaded::Case::people, Json::decode<People>(*bytes, options()), {}};
    } catch (const JsonError&) {
        return {Loaded::Case::unreadable, {}, QStringLiteral("format")};
    }
}

void PeopleFile::save(const People& people, const std::filesystem::path& file)
{
    PrivateFile::write(Json::encode(people, options()), file);
}

} // namespace plivok
