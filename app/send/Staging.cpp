/*
 * Keeps one folder per intake under a root and tidies away those no longer used. The root is
 * stored resolved, because clean() compares kept paths with it name by name.
 */
#include "app/send/Staging.h"

#include <QUuid>

#include <set>

namespace plivok {

namespace fs = std::filesystem;

namespace {

fs::path resolved(const fs::path& path)
{
    std::error_code error;
    auto real = fs::weakly_canonical(path, error);
    // Resolving links makes two spellings of one place compare equal; on an error the path is only
    // tidied as text.
    return error ? path.lexically_normal() : real;
}

} // namespace

Staging::Staging(const fs::path& root)
{
    std::error_code error;
    // True only when the root was newly made, so an existing one keeps its permissions.
    if (fs::create_directories(root, error))
        fs::permissions(root, fs::perms::owner_all, error);
    root_ = resolved(root);
}

std::optional<fs::path> Staging::newFolder() const
{
    const auto name = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
    fs::path folder = root_ / name;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder, error))
        return std::nullopt;
    return folder;
}

void Staging::clean(std::span<const fs::path> keeping, const std::optional<fs::path>& alsoKeep) const
{
    std::set<fs::path> names;
    for (const auto& url : keeping) {
        const fs::path relative = resolved(url).lexically_relative(root_);
        // Paths outside the root, or the root itself, protect nothing.
        if (relative.empty() || *relative.begin() == ".." || *relative.begin() == ".")
            continue;
        names.insert(*relative.begin());
    }
    // A path ending in a slash has no file name, so its parent's is taken.
    if (alsoKeep)
        names.insert(alsoKeep->has_filename() ? alsoKeep->filename() : alsoKeep->parent_path().filename());
    std::error_code error;
    fs::directory_iterator entries(root_, error);
    if (error)
        return;
    // Collected first, so the folder is not altered while it is being iterated.
    std::vector<fs::path> doomed;
    for (const auto& entry : entries)
        if (!names.contains(entry.path().filename()))
            doomed.push_back(entry.path());
    for (const auto& path : doomed) {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
}

} // namespace plivok
