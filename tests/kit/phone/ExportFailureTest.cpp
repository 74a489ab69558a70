/*
 * Checks how a chain of nested errors is turned into one reason why an export failed, and how that
 * reason is worded. The tests build chains with a helper and compare the reason found, first for
 * single errors, then for nested ones where order and depth matter. The last test skips the chains
 * and checks the texts by kind of item in both languages.
 */
#include "kit/phone/ExportFailure.h"

#include "base/Language.h"

#include <gtest/gtest.h>

#include <vector>

namespace plivok {
namespace {

using Case = ExportFailure::Case;
using Error = ExportFailure::Error;

/// The outermost error first.
Error chain(std::vector<std::pair<QString, std::int64_t>> errors)
{
    // Each error holds the one inside it, so the chain is built from the innermost outwards, which
    // is why the list is walked backwards. For {a, b}, b is made first with nothing inside, then a
    // around b.
    std::shared_ptr<const Error> inner;
    for (auto at = errors.rbegin(); at != errors.rend(); ++at)
        inner = std::make_shared<const Error>(Error{at->first, at->second, inner});
    // The list must hold at least one error, or there is nothing to dereference. The outermost
    // error is returned as a copy and shares ownership of those inside it.
    return *inner;
}

// Domains as they stand in the errors. The same code means different things in different domains,
// so the tables below always pair the two.
const QString photos = "PHPhotosErrorDomain";
const QString cloud = "CloudPhotoLibraryErrorDomain";
const QString url = "NSURLErrorDomain";
const QString file = "NSCocoaErrorDomain";
const QString posix = "NSPOSIXErrorDomain";

// Reduces the failure to its case, so that a table can hold the expected result as a plain
// optional. Nullopt means that no reason was found.
std::optional<Case> reason(const Error& error, bool fromCloud = false)
{
    const auto failure = ExportFailure::of(error, fromCloud);
    return failure ? std::optional(failure->which()) : std::nullopt;
}

TEST(ExportFailure, EachKnownErrorTellsItsReason)
{
    // Some codes return under another domain to show that both must match: 28 tells of missing
    // space under posix and nothing under file, and -1009 tells nothing under photos.
    const struct {
        QString domain;
        std::int64_t code;
        std::optional<Case> reason;
    } cases[] = {
        {url, -1009, Case::offline},                         // not connected
        {url, -1005, Case::offline},                         // connection lost
        {url, -1001, Case::offline},                         // timed out
        {url, -1003, Case::offline},                         // cannot find the host
        {url, -1004, Case::offline},                         // cannot connect
        {url, -1006, Case::offline},                         // no name lookup
        {url, -1018, Case::offline},                         // roaming off
        {url, -1020, Case::offline},                         // no data allowed
        {url, -999, std::nullopt},                           // cancelled
        {url, (std::int64_t{1} << 32) - 1009, std::nullopt}, // -1009 only once cut to 32 bits
        {photos, 3164, Case::offline},
        {photos, 3169, Case::offline},
        {photos, 3201, Case::gone},
        {photos, 3303, Case::gone},
        {photos, 3305, Case::noSpace},
        {photos, 3300, std::nullopt},
        {photos, -1009, std::nullopt},
        {file, 640, Case::noSpace},
        {file, 4, std::nullopt},
        {posix, 28, Case::noSpace},
        {posix, 2, std::nullopt},
        {file, 28, std::nullopt},
        // Domains compare as whole texts.
        {"PHPhotosErrorDomainX", 3305, std::nullopt},
        {"phphotoserrordomain", 3305, std::nullopt},
        {"", 28, std::nullopt},
    };
    // Each row is a chain of one error, read with fromCloud false. With true, the rows without a
    // reason would give Case::cloud instead.
    for (const auto& row : cases)
        EXPECT_EQ(reason(chain({{row.domain, row.code}})), row.reason) << row.domain.toStdString() << " " << row.code;
}

// The walk goes from the outside in and stops at the first error with a reason of its own. A cloud
// error does not stop it, and counts only when nothing else in the walk tells. Fetching from the
// cloud gives the same fallback without any cloud error.
TEST(ExportFailure, TheOutermostErrorThatTellsDecides)
{
    // Example: {cloud, 1} around {url, -1009} passes over the cloud and ends with offline, while
    // {photos, 3201} around {posix, 28} ends at once with gone. Only five errors are looked at, so
    // the same {posix, 28} gives noSpace in fifth place and nothing in sixth.
    const struct {
        const char* what;
        Error error;
        bool fromCloud;
        std::optional<Case> reason;
    } cases[] = {
        {"no space around a cloud error", chain({{photos, 3305}, {cloud, 1}}), false, Case::noSpace},
        {"the walk goes past the cloud", chain({{cloud, 1}, {url, -1009}}), false, Case::offline},
        {"the cloud alone", chain({{cloud, 1}}), false, Case::cloud},
        {"the cloud alone, fetching from it", chain({{cloud, 1}}), true, Case::cloud},
        {"the cloud over something unknown", chain({{file, 4}, {cloud, 7}, {file, 5}}), false, Case::cloud},
        {"an unrelated error", chain({{file, 4}}), false, std::nullopt},
        {"an unrelated error while fetching from the cloud", chain({{file, 4}}), true, Case::cloud},
        {"the outer of two that tell", chain({{photos, 3201}, {posix, 28}}), false, Case::gone},
        {"the fifth is seen", chain({{file, 1}, {file, 2}, {file, 3}, {file, 4}, {posix, 28}}), false, Case::noSpace},
        {"the sixth is not", chain({{file, 1}, {file, 2}, {file, 3}, {file, 4}, {file, 5}, {posix, 28}}), false,
         std::nullopt},
        {"nor is a cloud error sixth", chain({{file, 1}, {file, 2}, {file, 3}, {file, 4}, {file, 5}, {cloud, 1}}),
         false, std::nullopt},
    };
    for (const auto& row : cases)
        EXPECT_EQ(reason(row.error, row.fromCloud), row.reason) << row.what;

    // Kept in a named variable because the walk returns pointers to the errors themselves, which
    // must outlive it.
    const auto seven = chain({{file, 1}, {file, 2}, {file, 3}, {file, 4}, {file, 5}, {file, 6}, {file, 7}});
    const auto walked = ExportFailure::chain(seven);
    ASSERT_EQ(walked.size(), 5u);
    // The same address, not an equal copy: the walk starts with the error passed in.
    EXPECT_EQ(walked.front(), &seven);
    // The fifth error is still included; codes 6 and 7 are cut off.
    EXPECT_EQ(walked.back()->code, 5);
}

TEST(ExportFailure, SaysEachReasonForPhotosVideosAndOtherFiles)
{
    // Photos and videos have their own wording, and the other kinds share the one for files. The
    // third row of each reason uses a different kind to show that: text, file, request and card.
    // In Polish the verb changes with the noun, "pobrało" for a photo but "pobrał" for a video, so
    // swapping the noun alone would not do. The no-break spaces are part of the expected text.
    const struct {
        Case reason;
        ItemKind kind;
        const char* polish;
        const char* english;
    } cases[] = {
        {Case::offline, ItemKind::photo, "Zdjęcie jest w\u00a0iCloud, a\u00a0nie ma sieci",
         "The photo is in iCloud and there is no network"},
        {Case::offline, ItemKind::video, "Film jest w\u00a0iCloud, a\u00a0nie ma sieci",
         "The video is in iCloud and there is no network"},
        {Case::offline, ItemKind::text, "Plik jest w\u00a0iCloud, a\u00a0nie ma sieci",
         "The file is in iCloud and there is no network"},
        {Case::cloud, ItemKind::photo, "Zdjęcie nie pobrało się z\u00a0iCloud",
         "The photo did not download from iCloud"},
        {Case::cloud, ItemKind::video, "Film nie pobrał się z\u00a0iCloud", "The video did not download from iCloud"},
        {Case::cloud, ItemKind::file, "Plik nie pobrał się z\u00a0iCloud", "The file did not download from iCloud"},
        {Case::gone, ItemKind::photo, "Tego zdjęcia już nie ma", "This photo is no longer there"},
        {Case::gone, ItemKind::video, "Tego filmu już nie ma", "This video is no longer there"},
        {Case::gone, ItemKind::request, "Tego pliku już nie ma", "This file is no longer there"},
        {Case::noSpace, ItemKind::photo, "Za mało miejsca na kopię zdjęcia", "Not enough space to copy the photo"},
        {Case::noSpace, ItemKind::video, "Za mało miejsca na kopię filmu", "Not enough space to copy the video"},
        {Case::noSpace, ItemKind::card, "Za mało miejsca na kopię pliku", "Not enough space to copy the file"},
    };
    for (const auto& row : cases) {
        // Made before a language is bound: the failure holds only the reason, and the language is
        // looked up when text() is called. One object therefore serves both checks.
        const ExportFailure failure{row.reason};
        {
            // Lives only in this block, so the Polish binding is gone before the English one is
            // made.
            const Language::Binding polish{Language::pl};
            EXPECT_EQ(failure.text(row.kind), QString::fromUtf8(row.polish));
        }
        const Language::Binding english{Language::en};
        EXPECT_EQ(failure.text(row.kind), QString::fromUtf8(row.english));
    }
}

} // namespace
} // namespace plivok
