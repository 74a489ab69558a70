/*
 * Writes the records of both tools into a temporary home and checks which folders
 * ProjectFolders::list offers, in what order and with which last use. Trust comes from Claude's
 * JSON record and Codex's configuration; transcript file times and the rows of Codex's database
 * only add dates to folders that are trusted already. Two further tables check the parts this
 * rests on: the transcript folder name made from a path, and the line-by-line reading of Codex's
 * configuration.
 */
#include "agents/ProjectFolders.h"
#include "agents/CodexProjects.h"
#include "tests/agents/StubTools.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <fstream>

namespace plivok {
namespace {

namespace fs = std::filesystem;
using test::StubTools;

QString text(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

// Creates the file with its folders and sets its modification time, which is what a transcript's
// date is read from.
void touchAt(const fs::path& file, double unixSeconds)
{
    fs::create_directories(file.parent_path());
    // The temporary stream is closed at the end of this statement. Were it still open, a later
    // flush would replace the time set below.
    std::ofstream(file) << "{}\n";
    const auto at = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(unixSeconds)));
    // File times may count from another epoch than the system clock, so the time point is
    // converted, not cast.
    fs::last_write_time(file, std::chrono::file_clock::from_sys(at));
}

// A Codex state database holding these rows of its threads table.
void threads(const fs::path& file, const std::vector<std::pair<std::optional<std::string>, std::int64_t>>& rows)
{
    fs::create_directories(file.parent_path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // SQLite creates the file on first write, so each call has to name a path without a database,
    // or creating the table fails.
    ASSERT_EQ(sqlite3_exec(db, "create table threads (id integer primary key, cwd text, updated_at_ms integer)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    for (const auto& [cwd, at] : rows) {
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "insert into threads (cwd, updated_at_ms) values (?, ?)", -1, &insert, nullptr);
        // A parameter left unbound is stored as NULL, which is how a thread without a folder gets
        // into the table.
        if (cwd)
            sqlite3_bind_text(insert, 1, cwd->c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 2, at);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
        // Statements have to be finalized before the close below; SQLite refuses to close a
        // connection that still has some.
        sqlite3_finalize(insert);
    }
    sqlite3_close(db);
}

// Seconds since 2001, as offered folders carry them.
std::optional<double> since2001(double unixSeconds)
{
    // The constant is the Unix time of the start of 2001 in UTC, so 1'600'000'000 becomes
    // 621'692'800.
    return unixSeconds - 978'307'200;
}

TEST(ProjectFolders, BothToolsRecordsMergeIntoOneSortedList)
{
    StubTools t;
    const auto& home = t.home;
    const auto app = home / "Projekty/app";
    const auto codexOnly = home / "codex-only";
    const auto outside = t.root / "homer/x"; // shares the start of the home folder's path, not the folder
    // The folders that must be left out are created as well, so their absence cannot be the reason
    // they are missing from the result. "usunięty" is the exception: it is trusted below but never
    // made.
    for (const auto& folder : {codexOnly, outside, home / "alpha", home / "Beta", home / "app10", home / "app2",
                               home / "gamma", home / "niezaufany", home / "w/.claude/worktrees/a",
                               home / "w/.codex/worktrees/b", home / "Library/x", home / "Documents/Codex/y"})
        fs::create_directories(folder);

    // Left out despite their trust are the missing folder, the home folder itself, the worktree,
    // the folders under Library and Documents/Codex, and the two system paths. A folder outside
    // the home stays in.
    t.claudeTrusts({{app, true},
                    {home / "gamma", true},
                    {home / "Beta", true},
                    {home / "alpha", true},
                    {home / "app10", true},
                    {home / "app2", true},
                    {outside, true},
                    {home / "niezaufany", false},
                    {home / "usunięty", true},
                    {home, true},
                    {home / "w/.claude/worktrees/a", true},
                    {home / "Library/x", true},
                    {home / "Documents/Codex/y", true},
                    {"/var/lib", true},
                    {"/tmp/.", true}});
    const auto transcripts = home / ".claude/projects";
    // This date loses to the database's row for the same folder, which is 500 seconds later; the
    // latest use from either tool counts.
    touchAt(transcripts / ProjectFolders::transcriptFolderName(text(app)).toStdString() / "a.jsonl", 1'700'000'000);
    // Only "jsonl" files that are not hidden tell when a project was last used.
    touchAt(transcripts / ProjectFolders::transcriptFolderName(text(app)).toStdString() / ".b.jsonl", 1'800'000'000);
    touchAt(transcripts / ProjectFolders::transcriptFolderName(text(app)).toStdString() / "c.json", 1'800'000'000);
    // A recent transcript does not stand in for trust: this folder has the latest date of a valid
    // transcript and is still not offered.
    touchAt(transcripts / ProjectFolders::transcriptFolderName(text(home / "niezaufany")).toStdString() / "a.jsonl",
            1'800'000'000);

    // The app folder is now trusted by both tools and must appear once. The worktree shows that
    // Codex's entries pass the same filter.
    t.codexTrusts({app, codexOnly, home / "w/.codex/worktrees/b"});
    // Times are in milliseconds: 1'700'000'500'123 is 1'700'000'500.123 s, or 721'693'300.123 s
    // since 2001. Of the two rows for the app folder the later one wins, and the newest row of all
    // has no folder and dates nothing. The numbers 12 and 5 are chosen so that comparing file
    // names as text would pick the wrong database; "alpha" would then get a date and move to the
    // top.
    threads(home / ".codex/state_12.sqlite", {{text(app).toStdString(), 1'700'000'500'123},
                                              {text(app).toStdString(), 1'600'000'000'000},
                                              {text(codexOnly).toStdString(), 1'600'000'000'000},
                                              {std::nullopt, 1'900'000'000'000}});
    // An older database, by the number in its name, is not read.
    threads(home / ".codex/state_5.sqlite", {{text(home / "alpha").toStdString(), 1'800'000'000'000}});

    // Folders with a date come first, the latest on top. The undated ones under the home follow by
    // name, ignoring case ("alpha" before "Beta") and reading digits as numbers ("app2" before
    // "app10"). A path outside the home is shown in full, without the tilde.
    const struct {
        fs::path path;
        QString display;
        std::optional<double> lastUsed;
    } expected[] = {
        {app, u"~/Projekty/app"_qs, since2001(1'700'000'500.123)},
        {codexOnly, u"~/codex-only"_qs, since2001(1'600'000'000)},
        {home / "alpha", u"~/alpha"_qs, std::nullopt},
        {home / "app2", u"~/app2"_qs, std::nullopt},
        {home / "app10", u"~/app10"_qs, std::nullopt},
        {home / "Beta", u"~/Beta"_qs, std::nullopt},
        {home / "gamma", u"~/gamma"_qs, std::nullopt},
        {outside, text(outside), std::nullopt},
    };
    const auto offered = ProjectFolders::list(home);
    // Has to stop the test on a mismatch, since the loop indexes both lists by the same number.
    ASSERT_EQ(offered.size(), std::size(expected));
    for (std::size_t i = 0; i < offered.size(); ++i) {
        EXPECT_EQ(offered[i].path, text(expected[i].path)) << i;
        EXPECT_EQ(offered[i].display, expected[i].display) << i;
        ASSERT_EQ(offered[i].lastUsed.has_value(), expected[i].lastUsed.has_value()) << i;
        // Dates pass through floating point and clock conversions, so they are compared to within
        // a millisecond.
        if (expected[i].lastUsed)
            EXPECT_NEAR(offered[i].lastUsed->seconds, *expected[i].lastUsed, 1e-3) << i;
    }
}

TEST(ProjectFolders, BrokenRecordsOfferNothingAndFailNothing)
{
    // Each record breaks one level deeper: no text, no JSON, an array at the top, an array as the
    // projects, and a bare true in place of a project's entry.
    const char* claude[] = {"", "not json", "[]", R"({"projects":[]})", R"({"projects":{"/x":true}})"};
    for (const auto* record : claude) {
        StubTools t;
        std::ofstream(t.home / ".claude.json") << record;
        EXPECT_TRUE(ProjectFolders::list(t.home).empty()) << record;
    }

    // Codex's projects stay offered without a date when its database cannot be read.
    StubTools t;
    t.codexTrusts({t.project});
    std::ofstream(t.home / ".codex/state_1.sqlite") << "not a database";
    const auto offered = ProjectFolders::list(t.home);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_FALSE(offered.front().lastUsed);
    // Opening the stream empties the old configuration first. The byte 0xff never occurs in UTF-8,
    // and with it the project offered a moment ago is no longer offered.
    std::ofstream(t.home / ".codex/config.toml") << "[projects.\"" << t.project.string() << "\"]\ntrust_level = \""
                                                 << "trusted\xff\"\n";
    EXPECT_TRUE(ProjectFolders::list(t.home).empty());
}

// Letters are kept, while slashes, dots, underscores, spaces and anything beyond ASCII turn into
// one dash per Unicode scalar. The emoji is two UTF-16 units but gives one dash; a "z" with a
// combining dot keeps its "z" and gives a dash for the dot. Different paths can therefore share a
// name, as "my.app" and "my_app" would.
TEST(ProjectFolders, TranscriptFoldersAreNamedScalarByScalar)
{
    const std::pair<QString, QString> cases[] = {
        {u"/Users/ola/my.app"_qs, u"-Users-ola-my-app"_qs},
        {u"/Users/ala/Projekty/moja_aplikacja.nowa"_qs, u"-Users-ala-Projekty-moja-aplikacja-nowa"_qs},
        {u"/home/ż"_qs, u"-home--"_qs},
        {u"/home/z\u0307"_qs, u"-home-z-"_qs},
        {u"/home/a b/\U0001F600"_qs, u"-home-a-b--"_qs},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(ProjectFolders::transcriptFolderName(path), name) << path;
}

// The reader is stricter than TOML. Blanks around a line, CRLF and missing spaces around the
// equals sign are accepted; a single-quoted value, a trailing comment or a tab before the equals
// sign means no trust. Any other table header, "[[profiles]]" included, ends the project's
// section, and a project with an empty or unquoted name is ignored.
TEST(CodexProjects, TrustIsReadLineByLineAsTheToolWritesIt)
{
    const struct {
        const char* configuration;
        // Paths come in file order. A repeated key within one section counts once, but a repeated
        // section yields its path twice, so a caller has to merge duplicates. Escapes are resolved
        // in double-quoted names and left alone in single-quoted ones.
        std::vector<QString> trusted;
    } cases[] = {
        {"[projects.\"/a\"]\ntrust_level = \"trusted\"\n[projects.\"/b\"]\ntrust_level = \"untrusted\"\n", {u"/a"_qs}},
        {"  [projects.\"/a\"]  \r\n\tmodel = \"x\"\r\n  trust_level=\"trusted\"  \r\n", {u"/a"_qs}},
        {"[projects.\"/a\"]\ntrust_level = \"trusted\"\ntrust_level = \"trusted\"\n", {u"/a"_qs}},
        {"[projects.\"/a\"]\ntrust_level = \"trusted\"\n[projects.\"/a\"]\ntrust_level = \"trusted\"\n",
         {u"/a"_qs, u"/a"_qs}},
        {"[projects.\"/a\"]\ntrust_level = 'trusted'\n", {}},
        {"[projects.\"/a\"]\ntrust_level = \"trusted\" # yes\n", {}},
        {"[projects.\"/a\"]\ntrust_level\t= \"trusted\"\n", {}},
        {"[projects.\"/a \\\"b\\\" \\\\c\"]\ntrust_level = \"trusted\"\n", {u"/a \"b\" \\c"_qs}},
        {"[projects.'/a\\b']\ntrust_level = \"trusted\"\n", {u"/a\\b"_qs}},
        {"[projects.\"\"]\ntrust_level = \"trusted\"\n[projects.a]\ntrust_level = \"trusted\"\n", {}},
        {"trust_level = \"trusted\"\n[model]\ntrust_level = \"trusted\"\n", {}},
        {"[projects.\"/a\"]\n[[profiles]]\ntrust_level = \"trusted\"\n", {}},
    };
    for (const auto& row : cases)
        EXPECT_EQ(CodexProjects::trusted(row.configuration), row.trusted) << row.configuration;
}

} // namespace
} // namespace plivok
