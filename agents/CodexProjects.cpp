/*
 * Works out which folders Codex trusts and when each was last used. trusted() scans the
 * configuration text line by line, and threadDates() queries the state database through an SQLite
 * library obtained at run time. projects() joins the two on the exact path text, while isTrusted()
 * needs the configuration alone. Nothing is cached, so each call sees the files as they are now.
 */
#include "agents/CodexProjects.h"

#include "agents/NaturalOrder.h"
#include "agents/SessionText.h"
#include "agents/SqliteLibrary.h"
#include "platform/SharedLibrary.h"

#include <QByteArrayView>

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
    // An empty file gives an empty string, not nothing: copying no characters sets the fail bit on
    // the string stream, and only the file's state is tested.
    if (file.bad())
        return std::nullopt;
    return std::move(text).str();
}

std::optional<fs::path> newestDatabase(const fs::path& codexFolder)
{
    std::vector<QString> names;
    std::error_code error;
    // The error code forms keep a missing or unreadable folder from throwing. If a step fails
    // midway, the names found so far are still used.
    for (fs::directory_iterator it(codexFolder, error), end; !error && it != end; it.increment(error)) {
        const auto name = QString::fromStdString(it->path().filename().string());
        if (name.startsWith(u"state_") && name.endsWith(u".sqlite"))
            names.push_back(name);
    }
    if (names.empty())
        return std::nullopt;
    // Newest means the highest name under NaturalOrder; file times are not consulted.
    const NaturalOrder order;
    const QString* newest = &names.front();
    for (const auto& name : names)
        if (order.compare(name, *newest) > 0)
            newest = &name;
    return codexFolder / newest->toStdString();
}

// The path of a `[projects."<path>"]` or `[projects.'<path>']` header; nothing for any other header.
// Of the escapes only \" and \\ are undone, and only between double quotes.
std::optional<QString> projectKey(QStringView line)
{
    for (const QChar quote : {QChar(u'"'), QChar(u'\'')}) {
        const QString open = QStringLiteral("[projects.") + quote;
        const QString close = QString(quote) + u']';
        // The length test stops one quote from serving as both the opening and the closing one.
        // The opening is 11 characters and the closing 2, so `[projects."]` with 12 is rejected,
        // and so is the empty key `[projects.""]` with 13.
        if (!line.startsWith(open) || !line.endsWith(close) || line.size() <= open.size() + close.size())
            continue;
        QString key = line.sliced(open.size(), line.size() - open.size() - close.size()).toString();
        if (quote == u'"') {
            key.replace(QStringLiteral("\\\""), QStringLiteral("\""));
            key.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        }
        return key;
    }
    return std::nullopt;
}

} // namespace

std::vector<QString> trusted(const std::string& configuration)
{
    std::vector<QString> found;
    const QByteArrayView bytes(configuration);
    if (!bytes.isValidUtf8())
        return found;
    std::optional<QString> current;
    for (const auto& raw : SessionText::lines(QString::fromUtf8(bytes))) {
        const QString line = SessionText::trimmedBlanks(raw);
        // Any header ends the table before it, so a trust_level line under some other table is not
        // credited to the last project.
        if (line.startsWith(u'[')) {
            current = projectKey(line);
            continue;
        }
        if (!current)
            continue;
        // Spacing around the equals sign does not matter, but the rest must match exactly: a line
        // with a trailing comment does not count.
        QString squeezed = line;
        squeezed.remove(u' ');
        if (squeezed == u"trust_level=\"trusted\"") {
            found.push_back(*current);
            // Lists a table's path once even if the line is repeated.
            current.reset();
        }
    }
    return found;
}

std::map<QString, WallTime> threadDates(const fs::path& codexFolder)
{
    std::map<QString, WallTime> dates;
    const auto file = newestDatabase(codexFolder);
    if (!file)
        return dates;
    const SqliteLibrary* sqlite = nullptr;
    try {
        sqlite = &SqliteLibrary::get();
    } catch (const LibraryError&) {
        return dates; // without SQLite the dates are unknown, as with a database that does not open
    }
    sqlite3* db = nullptr;
    const int opened = sqlite->open_v2(file->c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    // Set up before the result is checked, because SQLite usually hands out a handle even when
    // opening fails, and that must be closed too. Closing a null handle does nothing.
    struct Close {
        const SqliteLibrary& sqlite;
        sqlite3* db;
        ~Close() { sqlite.close(db); }
    } close{*sqlite, db};
    if (opened != SQLITE_OK)
        return dates;
    // Gives one row for each working folder, with its latest time. If the table or a column does
    // not exist, prepare fails and no dates are returned.
    static constexpr char query[] = "select cwd, max(updated_at_ms) from threads group by cwd";
    sqlite3_stmt* statement = nullptr;
    if (sqlite->prepare_v2(db, query, -1, &statement, nullptr) != SQLITE_OK)
        return dates;
    while (sqlite->step(statement) == SQLITE_ROW) {
        // Rows without a folder form a group of their own, and their text pointer would be null.
        if (sqlite->column_type(statement, 0) == SQLITE_NULL)
            continue;
        // The text is fetched before its length, so that the byte count is that of the UTF-8 form.
        const auto* text = reinterpret_cast<const char*>(sqlite->column_text(statement, 0));
        const auto key = QString::fromUtf8(text, sqlite->column_bytes(statement, 0));
        const auto millis = sqlite->column_int64(statement, 1);
        dates[key] = WallTime{std::chrono::milliseconds{millis}};
    }
    // Must come before the handle is closed at the end of the scope, since SQLite does not close a
    // connection that still has open statements.
    sqlite->finalize(statement);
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
        // A trusted folder with no thread under exactly the same path stays in the list without a
        // date.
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
