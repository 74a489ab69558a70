/*
 * Checks how Folders turns environment variables into paths and what it creates on disk. The
 * variables go in through a lookup function backed by a map, so a test sets them without touching
 * the environment of the process, and each test works below a fresh home folder. Two tests compare
 * paths from tables of cases; the last one reads the modes of the folders made and puts files
 * where folders should go.
 */
#include "platform/Folders.h"

#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>

using namespace plivok;
namespace fs = std::filesystem;

namespace {

using Variables = std::map<std::string, std::string>;

Folders foldersOf(const Variables& variables)
{
    // The pointers handed out belong to the strings in the map, and the lambda refers to that map.
    // Callers pass temporaries too, which are gone after the full expression, so the lookup is
    // good only until fromEnvironment returns.
    return Folders::fromEnvironment([&](const char* name) -> const char* {
        const auto found = variables.find(name);
        return found == variables.end() ? nullptr : found->second.c_str();
    });
}

unsigned modeOf(const fs::path& path)
{
    struct stat about{};
    EXPECT_EQ(::stat(path.c_str(), &about), 0) << path;
    // The mask keeps the set-id and sticky bits along with the nine permission bits, so a stray
    // one of them also fails a comparison with 0700. The file type is dropped.
    return about.st_mode & 07777;
}

} // namespace

TEST(Folders, FollowTheBaseDirectoryRules)
{
    const auto home = test::freshFolder("home");
    const auto h = home.string();
    // In the second row the data folder ends in a slash and still gives `d/Plivok`. The third row
    // has three ways of not being absolute, a bare name, an empty value and a leading dot, and all
    // three fall back to the default below HOME.
    const struct {
        const char* name;
        Variables variables;
        fs::path config, support, temporary;
    } cases[] = {
        {"defaults", {{"HOME", h}}, home / ".config/Plivok", home / ".local/share/Plivok", home / ".cache/Plivok"},
        {"set",
         {{"HOME", h}, {"XDG_CONFIG_HOME", h + "/c"}, {"XDG_DATA_HOME", h + "/d/"}, {"XDG_CACHE_HOME", h + "/t"}},
         home / "c/Plivok",
         home / "d/Plivok",
         home / "t/Plivok"},
        {"relative values are ignored",
         {{"HOME", h}, {"XDG_CONFIG_HOME", "c"}, {"XDG_DATA_HOME", ""}, {"XDG_CACHE_HOME", "./t"}},
         home / ".config/Plivok",
         home / ".local/share/Plivok",
         home / ".cache/Plivok"},
    };
    for (const auto& row : cases) {
        const auto folders = foldersOf(row.variables);
        EXPECT_EQ(folders.config(), row.config) << row.name;
        EXPECT_EQ(folders.settingsFile(), row.config / "settings.json") << row.name;
        EXPECT_EQ(folders.support(), row.support) << row.name;
        EXPECT_EQ(folders.secrets(), row.support / "secrets") << row.name;
        EXPECT_EQ(folders.temporary(), row.temporary) << row.name;
    }
}

TEST(Folders, DownloadsComeFromUserDirs)
{
    // The other key, the comment line, the blanks around key and `=` and the slash at the end must
    // not disturb the result. In the row with the quote the file holds `a\"b`, which is read as
    // `a"b`.
    const struct {
        const char* name;
        std::optional<std::string> userDirs;
        std::optional<std::string> variable;
        const char* expected; // below home, or absolute
    } cases[] = {
        {"no file", std::nullopt, std::nullopt, "Downloads"},
        {"below home", "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Pobrane\"\n", std::nullopt,
         "Pobrane"},
        {"absolute with spaces", "XDG_DESKTOP_DIR=\"$HOME/Pulpit\"\n  XDG_DOWNLOAD_DIR = \"/srv/moje pliki/\"\n",
         std::nullopt, "/srv/moje pliki"},
        {"escaped quote", "XDG_DOWNLOAD_DIR=\"$HOME/a\\\"b\"\n", std::nullopt, "a\"b"},
        {"home itself means none", "XDG_DOWNLOAD_DIR=\"$HOME/\"\n", std::nullopt, "Downloads"},
        {"relative is refused", "XDG_DOWNLOAD_DIR=\"Pobrane\"\n", std::nullopt, "Downloads"},
        {"unclosed is refused", "XDG_DOWNLOAD_DIR=\"$HOME/Pobrane\n", std::nullopt, "Downloads"},
        {"$HOMEX is not home", "XDG_DOWNLOAD_DIR=\"$HOMEX\"\n", std::nullopt, "Downloads"},
        {"the variable wins", "XDG_DOWNLOAD_DIR=\"$HOME/Pobrane\"\n", "/var/dl", "/var/dl"},
    };
    for (const auto& row : cases) {
        const auto home = test::freshFolder("home");
        // Moving the configuration folder to `cfg` shows that user-dirs.dirs is looked up through
        // XDG_CONFIG_HOME and not at a fixed `.config`.
        Variables variables{{"HOME", home.string()}, {"XDG_CONFIG_HOME", (home / "cfg").string()}};
        if (row.userDirs) {
            fs::create_directories(home / "cfg");
            std::ofstream(home / "cfg/user-dirs.dirs") << *row.userDirs;
        }
        if (row.variable)
            variables["XDG_DOWNLOAD_DIR"] = *row.variable;
        const auto folders = foldersOf(variables);
        // Joining an absolute path to `home` drops `home`, so `/var/dl` and `Pobrane` can share
        // this line.
        EXPECT_EQ(folders.downloads(), (home / row.expected).lexically_normal()) << row.name;
    }
}

TEST(Folders, OursAreMadeAndKeptOwnerOnly)
{
    const auto home = test::freshFolder("home");
    const auto folders = foldersOf({{"HOME", home.string()}});
    fs::create_directories(home / ".cache/Plivok");
    // Open to everyone beforehand, so the 0700 found below shows that an existing folder is
    // tightened and not just accepted.
    fs::permissions(home / ".cache/Plivok", fs::perms::all);

    // The list is complete before the loop starts, so all four accessors have run by the time the
    // first mode is read.
    for (const auto& made : {folders.support(), folders.secrets(), folders.temporary(), folders.config()})
        EXPECT_EQ(modeOf(made), 0700u) << made;
    EXPECT_EQ(modeOf(home / ".local"), 0700u) << "missing parents are made private too";
    EXPECT_FALSE(fs::exists(folders.downloads())) << "the download folder is not ours to make";

    test::emptyFile(home / "blocked");
    // The cache root is itself a regular file, so no folder can be made below it.
    const auto blocked = foldersOf({{"HOME", home.string()}, {"XDG_CACHE_HOME", (home / "blocked").string()}});
    EXPECT_THROW((void)blocked.temporary(), FolderError);
    // Here the file sits at the very path asked for, which has a reason of its own, `occupied`.
    // Its parent `.config` is there because folders.config() was called above.
    test::emptyFile(home / ".config/Plivok-file");
    try {
        Folders::ensurePrivate(home / ".config/Plivok-file");
        ADD_FAILURE() << "a file passed for a folder";
    } catch (const FolderError& error) {
        EXPECT_EQ(error.reason(), FolderError::Case::occupied);
    }
}
