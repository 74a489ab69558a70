/*
 * Walks an error and its causes from the outside in and reduces them to one reason the owner can
 * be told. The method of asks decide about each link and stops at the first that gives a reason; a
 * cloud error is only remembered, as a fallback for when no link says more. text then turns the
 * reason and the kind of item into a sentence.
 */
#include "kit/phone/ExportFailure.h"

#include "base/Strings.h"
#include "kit/parcels/SendFailure.h"

#include <cerrno>
#include <utility>

namespace plivok {

namespace {

// The photo library's numbers: the network is needed and missing, the item is gone, the disk is full.
constexpr std::int64_t photosNetworkUnavailable = 3164;
constexpr std::int64_t photosNetworkAccessRequired = 3169;
constexpr std::int64_t photosIdentifierNotFound = 3201;
constexpr std::int64_t photosMissingResource = 3303;
constexpr std::int64_t photosNotEnoughSpace = 3305;
// A file write that ran out of room.
constexpr std::int64_t fileWriteOutOfSpace = 640;

// A number means something only within its domain, so the domain is matched first and 640 counts
// as a full disk in fileDomain alone.
std::optional<ExportFailure::Case> decide(const ExportFailure::Error& error)
{
    using Case = ExportFailure::Case;
    const auto code = error.code;
    if (error.domain == QLatin1StringView(ExportFailure::urlDomain)) {
        // The range test must come before the cast: 4294967295 would narrow to -1 and could pass
        // for another code.
        if (std::in_range<int>(code) && SendFailure::offlineCodes().contains(int(code)))
            return Case::offline;
    } else if (error.domain == QLatin1StringView(ExportFailure::photosDomain)) {
        if (code == photosNetworkUnavailable || code == photosNetworkAccessRequired)
            return Case::offline;
        if (code == photosIdentifierNotFound || code == photosMissingResource)
            return Case::gone;
        if (code == photosNotEnoughSpace)
            return Case::noSpace;
    } else if (error.domain == QLatin1StringView(ExportFailure::fileDomain)) {
        if (code == fileWriteOutOfSpace)
            return Case::noSpace;
    } else if (error.domain == QLatin1StringView(ExportFailure::posixDomain)) {
        if (code == ENOSPC)
            return Case::noSpace;
    }
    return std::nullopt;
}

// Photos and videos have sentences of their own; everything else is a file.
QString byKind(ItemKind kind, QString photo, QString video, QString file)
{
    switch (kind) {
    case ItemKind::photo:
        return photo;
    case ItemKind::video:
        return video;
    default:
        return file;
    }
}

} // namespace

std::vector<const ExportFailure::Error*> ExportFailure::chain(const Error& error)
{
    std::vector<const Error*> errors;
    // The limit also ends a chain that loops back on itself. The pointers borrow from the error
    // and its causes, so the error must outlive the list.
    for (const Error* at = &error; at && errors.size() < std::size_t(chainLength); at = at->cause.get())
        errors.push_back(at);
    return errors;
}

std::optional<ExportFailure> ExportFailure::of(const Error& error, bool fromCloud)
{
    bool cloudSeen = false;
    for (const Error* each : chain(error)) {
        // The outermost reason wins over those beneath it. A cloudDomain error around photosDomain
        // 3305 gives no reason at the first link and noSpace at the second.
        if (const auto which = decide(*each))
            return ExportFailure{*which};
        // The cloud's own errors say only that the cloud was involved; what lies beneath may say more.
        if (each->domain == QLatin1StringView(cloudDomain))
            cloudSeen = true;
    }
    // Reached only when no link gave a reason, so fromCloud does not hide a missing network or a
    // full disk that decide has recognised.
    if (cloudSeen || fromCloud)
        return ExportFailure{Case::cloud};
    return std::nullopt;
}

QString ExportFailure::text(ItemKind kind) const
{
    switch (which_) {
    case Case::offline:
        return byKind(kind, tx("Zdjęcie jest w\u00a0iCloud, a\u00a0nie ma sieci"),
                      tx("Film jest w\u00a0iCloud, a\u00a0nie ma sieci"),
                      tx("Plik jest w\u00a0iCloud, a\u00a0nie ma sieci"));
    case Case::cloud:
        return byKind(kind, tx("Zdjęcie nie pobrało się z\u00a0iCloud"), tx("Film nie pobrał się z\u00a0iCloud"),
                      tx("Plik nie pobrał się z\u00a0iCloud"));
    case Case::gone:
        return byKind(kind, tx("Tego zdjęcia już nie ma"), tx("Tego filmu już nie ma"), tx("Tego pliku już nie ma"));
    case Case::noSpace:
        return byKind(kind, tx("Za mało miejsca na kopię zdjęcia"), tx("Za mało miejsca na kopię filmu"),
                      tx("Za mało miejsca na kopię pliku"));
    }
    return tx("Tego pliku już nie ma");
}

} // namespace plivok
