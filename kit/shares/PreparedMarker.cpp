/*
 * Saves the list of a share's encrypted objects and turns it back into upload items. read takes
 * the marker through decoding, a check of its file names and a sort by object number before items
 * joins the names to the folder. A marker that fails to decode or fails the check gives nothing,
 * whereas a valid empty list gives an empty result.
 */
#include "kit/shares/PreparedMarker.h"

#include "base/Log.h"
#include "base/PrivateFile.h"
#include "kit/model/FileNames.h"

#include <algorithm>

namespace plivok {

namespace {

constexpr Log log{"udostepnianie"};

/// The marker is read as if a stranger wrote it: every file it names is one directly in its folder.
bool staysInFolder(const PreparedMarker::Entry& entry)
{
    return FileNames::isOneEntry(entry.file);
}

} // namespace

void PreparedMarker::write(const std::vector<Entry>& entries, const std::filesystem::path& folder)
{
    PrivateFile::write(Json::encode(entries), path(folder));
}

std::vector<UploadItem> PreparedMarker::items(const std::vector<Entry>& entries, const std::filesystem::path& folder)
{
    // Neither sorts nor checks names; read does both before calling.
    std::vector<UploadItem> items;
    items.reserve(entries.size());
    for (const Entry& entry : entries)
        items.push_back({entry.object, folder / entry.file.toStdString(), entry.size});
    return items;
}

std::optional<std::vector<UploadItem>> PreparedMarker::read(const std::filesystem::path& folder)
{
    const auto bytes = PrivateFile::read(path(folder));
    if (!bytes)
        return std::nullopt;
    std::vector<Entry> entries;
    try {
        entries = Json::decode<std::vector<Entry>>(*bytes);
    } catch (const JsonError&) {
        return std::nullopt;
    }
    // One bad name rejects the whole marker, since dropping just that entry would leave an
    // incomplete share that looks complete.
    if (!std::ranges::all_of(entries, staysInFolder)) {
        log.warning("Znacznik przygotowania w %1 wskazuje plik spoza swojego folderu i jest pominięty",
                    QString::fromStdString(folder.filename().string()));
        return std::nullopt;
    }
    // By number; entries with one number keep the order they were written in.
    std::vector<std::pair<Entry, std::size_t>> ordered;
    ordered.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        ordered.emplace_back(std::move(entries[i]), i);
    // This sort is not stable, so the original place breaks ties: numbers 2, 0, 2 sort as (0,1),
    // (2,0), (2,2).
    std::ranges::sort(ordered, [](const auto& a, const auto& b) {
        return std::pair(a.first.object, a.second) < std::pair(b.first.object, b.second);
    });
    // The old elements were moved from and must go before the sorted ones are put back.
    entries.clear();
    for (auto& [entry, place] : ordered)
        entries.push_back(std::move(entry));
    return items(entries, folder);
}

} // namespace plivok
