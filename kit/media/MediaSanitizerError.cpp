/*
 * Carries a reason with optional detail, and translates reasons to and from the words exchanged
 * with the helper. One table serves both directions, so the two lookups cannot drift apart.
 */
#include "kit/media/MediaSanitizerError.h"

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace plivok {

namespace {
// A reason without a row would turn into empty text and could not be read back, so a new one needs
// a row and a larger count.
constexpr std::array<std::pair<MediaSanitizerError::Reason, const char*>, 8> reasons{{
    {MediaSanitizerError::Reason::unreadableImage, "unreadableImage"},
    {MediaSanitizerError::Reason::exportFailed, "exportFailed"},
    {MediaSanitizerError::Reason::noVideoTrack, "noVideoTrack"},
    {MediaSanitizerError::Reason::unreadableMovie, "unreadableMovie"},
    {MediaSanitizerError::Reason::fileSystem, "fileSystem"},
    {MediaSanitizerError::Reason::helperFailed, "helperFailed"},
    {MediaSanitizerError::Reason::tooLarge, "tooLarge"},
    {MediaSanitizerError::Reason::notAFile, "notAFile"},
}};
} // namespace

// The base is built first, so `detail` is still whole for what() before it is moved into its
// member.
MediaSanitizerError::MediaSanitizerError(Reason reason, QString detail)
    : std::runtime_error((toText(reason) + (detail.isEmpty() ? QString() : u": "_s + detail)).toStdString()),
      reason_(reason),
      detail_(std::move(detail))
{
}

QString MediaSanitizerError::toText(Reason reason)
{
    for (const auto& [each, text] : reasons)
        if (each == reason)
            return QString::fromLatin1(text);
    return {};
}

std::optional<MediaSanitizerError::Reason> MediaSanitizerError::reasonFromText(QStringView text)
{
    for (const auto& [each, raw] : reasons)
        if (text == QLatin1StringView(raw))
            return each;
    return std::nullopt;
}

} // namespace plivok
