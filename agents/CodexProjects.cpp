#include "agents/CodexProjects.h"

#include <QCollator>

#include <sqlite3.h>
#include <toml++/toml.h>

#include <fstream>
#include <sstream>

namespace plivok::CodexProjects {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> configurationIn(const fs::path& home)
{
    std::ifstream file(home / ".codex/config.toml", std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad())
        return std::nullopt;
    return std::move(text).str();
}

std::optional<fs::path> newestDatabase(const fs::path& codexFolder)
{
    std::vector<QString> names;
    std::error_code error;
    for (fs::directory_iterator it(codexFolder, error), end; !error && it != end; it.increment(error)) {
        const auto name = QString::fromStdString(it->path().filename().string());
        if (name.startsWith(u"state_") && name.endsWith(u".sqlite"))
            names.push_back(name);
    }
    if (names.empty())
        return std::nullopt;
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const QString* newest = &names.front();
    for (const auto& name : names)
        if (collator.compare(name, *newest) > 0)
            newest = &name;
    return codexFolder / newest->toStdString();
}

} // namespace

std::vector<QString> trusted(const std::string& configuration)
{
    std::vector<QString> found;
    try {
        const toml::table root = toml::parse(configuration);
        const toml::table* projects = root["projects"].as_table();
        if (!projects)
            return found;
        for (const auto& [key, value] : *projects) {
            const toml::table* project = value.as_table();
            if (!project)
                continue;
            const auto level = (*project)["trust_level"].value<std::string_view>();
            if (level && *level == "trusted" && !key.str().empty())
                found.push_back(QString::fromUtf8(key.str().data(), qsizetype(key.str().size())));
        }
    } catch (const toml::parse_error&) {
        found.clear();
    }
    return found;
}

std::map<QString, WallTime> threadDates(const fs::path& codexFolder)
{
    std::map<QString, WallTime> dates;
    const auto file = newestDatabase(codexFolder);
    if (!file)
        return dates;
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(file->c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    struct Close {
        sqlite3* db;
        ~Close() { sqlite3_close(db); }
    } close{db};
    if (opened != SQLITE_OK)
        return dates;
    static constexpr char query[] = "select cwd, max(updated_at_ms) from threads group by cwd";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, query, -1, &statement, nullptr) != SQLITE_OK)
        return dates;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        if (sqlite3_column_type(statement, 0) == SQLITE_NULL)
            continue;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        const auto key = QString::fromUtf8(text, sqlite3_column_bytes(statement, 0));
        const auto millis = sqlite3_column_int64(statement, 1);
        dates[key] = WallTime{std::chrono::milliseconds{millis}};
    }
    sqlite3_finalize(statement);
    return dates;
}

std::vector<std::pair<QString, std::optional<WallTime>>> projects(const fs::path& home)
{
    std::vector<std::pair<QString, std::optional<WallTime>>> found;
    const auto configuration = configurationIn(home);
    if (!configuration)
        return found;
    const auto paths = trusted(*configuration);
    if (paths.empty())
        return found;
    const auto dates = threadDates(home / ".codex");
    for (const auto& path : paths) {
        const auto date = dates.find(path);
        found.emplace_back(path, date == dates.end() ? std::nullopt : std::optional(date->second));
    }
    return found;
}

bool isTrusted(const QString& folder, const fs::path& home)
{
    const auto configuration = configurationIn(home);
    if (!configuration)
        return false;
    const auto paths = trusted(*configuration);
    return std::ranges::find(paths, folder) != paths.end();
}

} // namespace plivok::CodexProjects
