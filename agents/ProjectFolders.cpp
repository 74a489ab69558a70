/*
 * Builds the list of folders offered to the phone. `list` gathers candidates, each a path with an
 * optional date, from Claude Code's and Codex's records; `merge` drops unfit ones, joins
 * duplicates and sorts the rest. A missing or malformed Claude Code record gives no candidates
 * rather than an error.
 */
#include "agents/ProjectFolders.h"

#include "agents/CodexProjects.h"
#include "agents/NaturalOrder.h"
#include "base/ReferenceTime.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>

namespace plivok::ProjectFolders {

namespace fs = std::filesystem;

namespace {

QString pathText(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

bool leftOut(const QString& path, const QString& home)
{
    static const QString systemFolders[] = {QStringLiteral("/private/"), QStringLiteral("/tmp/"),
                                            QStringLiteral("/var/"), QStringLiteral("/System/")};
    // The text tests come first and need no disk access. The last test drops folders that are gone
    // or cannot be examined, since `is_directory` gives false on an error.
    if (path == home || path.contains(u"/.claude/worktrees/") || path.contains(u"/.codex/worktrees/")
        || path.startsWith(home + QStringLiteral("/Documents/Codex/"))
        || path.startsWith(home + QStringLiteral("/Library/")))
        return true;
    for (const auto& prefix : systemFolders)
        if (path.startsWith(prefix))
            return true;
    std::error_code error;
    return !fs::is_directory(path.toStdString(), error);
}

} // namespace

std::vector<Candidate> claudeProjects(const fs::path& home)
{
    std::vector<Candidate> found;
    std::ifstream file(home / ".claude.json", std::ios::binary);
    if (!file)
        return found;
    // With exceptions turned off, malformed JSON comes back as a discarded value, which the next
    // check catches.
    const auto parsed = nlohmann::json::parse(file, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return found;
    const auto projects = parsed.find("projects");
    if (projects == parsed.end() || !projects->is_object())
        return found;
    for (const auto& [key, value] : projects->items()) {
        if (!value.is_object())
            continue;
        const auto trust = value.find("hasTrustDialogAccepted");
        // Only an explicit true counts as trust. The type is checked before `get<bool>`, which
        // throws on any other type.
        if (trust == value.end() || !trust->is_boolean() || !trust->get<bool>())
            continue;
        const auto path = QString::fromStdString(key);
        found.emplace_back(path,
                           lastTranscriptDate(home / ".claude/projects" / transcriptFolderName(path).toStdString()));
    }
    return found;
}

QString transcriptFolderName(QStringView path)
{
    QString name;
    // Walks whole scalars, so a character outside the BMP gives one dash and not two.
    // "/Users/a.b/ż" becomes "-Users-a-b--".
    for (const char32_t scalar : path.toUcs4()) {
        const bool kept = scalar < 128
                          && ((scalar >= 'a' && scalar <= 'z') || (scalar >= 'A' && scalar <= 'Z')
                              || (scalar >= '0' && scalar <= '9'));
        name.push_back(kept ? QChar(char16_t(scalar)) : QChar(u'-'));
    }
    return name;
}

std::optional<WallTime> lastTranscriptDate(const fs::path& folder)
{
    std::optional<WallTime> newest;
    std::error_code error;
    // A missing folder sets `error` at once and gives nothing; an error midway ends the scan with
    // the newest date so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const auto& path = it->path();
        if (path.filename().string().starts_with('.') || path.extension() != ".jsonl")
            continue;
        // A code of its own, so that one unreadable transcript is skipped without ending the loop.
        std::error_code unreadable;
        const auto written = fs::last_write_time(path, unreadable);
        if (unreadable)
            continue;
        // The file clock may count from another epoch, so its time is converted before it is
        // compared as `WallTime`.
        const auto when = std::chrono::file_clock::to_sys(written);
        const auto wall = std::chrono::time_point_cast<WallTime::duration>(when);
        if (!newest || wall > *newest)
            newest = wall;
    }
    return newest;
}

std::vector<ProjectFolder> merge(const std::vector<Candidate>& candidates, const fs::path& home)
{
    const QString homeText = pathText(home);
    std::vector<Candidate> kept;
    // Maps a path to its index in `kept`. An index stays valid when the vector grows, which a
    // pointer would not.
    std::map<QString, std::size_t> at;
    for (const auto& [path, date] : candidates) {
        if (leftOut(path, homeText))
            continue;
        const auto [found, added] = at.try_emplace(path, kept.size());
        if (added) {
            kept.emplace_back(path, date);
            continue;
        }
        auto& merged = kept[found->second].second;
        // No date followed by 10:00 gives 10:00; a later 09:00 or an undated duplicate leaves it
        // so.
        if (date && (!merged || *date > *merged))
            merged = date;
    }
    std::vector<ProjectFolder> folders;
    for (const auto& [path, date] : kept) {
        ProjectFolder folder;
        folder.path = path;
        // The slash keeps similar names apart: with home "/home/me", "/home/me/app" shows as
        // "~/app", while "/home/me2/app" stays whole.
        folder.display = path.startsWith(homeText + u'/') ? u'~' + path.sliced(homeText.size()) : path;
        if (date)
            folder.lastUsed = ReferenceTime::from(*date);
        folders.push_back(std::move(folder));
    }
    const NaturalOrder order;
    // Equal dates, and equal names among undated folders, are settled by path. Paths are unique
    // after the merge, so no two folders tie and the order is the same on each run.
    std::ranges::sort(folders, [&](const ProjectFolder& a, const ProjectFolder& b) {
        if (a.lastUsed && b.lastUsed && a.lastUsed->seconds != b.lastUsed->seconds)
            return a.lastUsed->seconds > b.lastUsed->seconds;
        if (bool(a.lastUsed) != bool(b.lastUsed))
            return bool(a.lastUsed);
        if (!a.lastUsed) {
            if (const int byName = order.compare(a.name(), b.name()))
                return byName < 0;
        }
        return a.path < b.path;
    });
    return folders;
}

std::vector<ProjectFolder> list(const fs::path& home)
{
    auto candidates = claudeProjects(home);
    for (auto& codex : CodexProjects::projects(home))
        candidates.push_back(std::move(codex));
    return merge(candidates, home);
}

} // namespace plivok::ProjectFolders
