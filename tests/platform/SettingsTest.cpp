/*
 * Checks Settings against real files: what a change leaves on disk, what the typed getters give,
 * and what becomes of a file that cannot be used. Two kinds of trouble are kept apart. Content
 * that can be read but is no JSON object is moved aside, setAside() names the new place, and work
 * goes on with empty settings. A file that cannot be read stays where it is, and changes throw
 * SettingsError. The helpers handle raw bytes, so comparisons do not depend on Settings itself.
 */
#include "platform/Settings.h"

#include "base/Log.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace plivok;
using namespace Qt::StringLiterals;
namespace fs = std::filesystem;

namespace {

// Gives an empty string when the file cannot be opened, so a missing file looks like an empty one
// here.
std::string contentOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces what the file held. The temporary stream is closed at the end of the statement, so the
// bytes are written out before the next line of a test runs. It makes no folders and does not
// report a failed write.
void put(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Goes by the name alone, so a folder that was set aside is found as well as a file. The iterator
// gives entries in no fixed order, hence the sort.
std::vector<fs::path> asideIn(const fs::path& folder)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("settings.json.broken-"))
            found.push_back(entry.path());
    std::ranges::sort(found);
    return found;
}

} // namespace

TEST(Settings, ChangesAreOnDiskAtOnceOwnerOnly)
{
    // The test does not make the "Plivok" folder, so the first change has to.
    const auto file = test::freshFolder() / "Plivok" / "settings.json";
    {
        Settings settings(file);
        EXPECT_FALSE(settings.contains(u"defaultServer")) << "no value ships";
        EXPECT_FALSE(settings.contains(u"nameServerKey")) << "no value ships";
        EXPECT_FALSE(fs::exists(file)) << "reading writes nothing";

        settings.setBoolean(u"copiesOnArrival", false);
        // The magnitude is 2^53 + 1, the first whole number a double cannot hold. Passing through
        // a double anywhere would bring it back as ...992.
        settings.setInteger(u"limit", -9'007'199'254'740'993);
        settings.setNumber(u"scale", 1.25);
        settings.setText(u"defaultServer", u"https://przekaz.example/ścieżka"_s);
        settings.setValue(u"sessions", nlohmann::json::array({"a", 2}));
        settings.setText(u"gone", u"soon"_s);
        settings.remove(u"gone");
        // Removing a key that was not set must neither throw nor leave a trace in the file.
        settings.remove(u"never there");
    }
    struct stat about{};
    ASSERT_EQ(::stat(file.c_str(), &about), 0);
    // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky,
    // so nothing beyond read and write for the owner may be set.
    EXPECT_EQ(about.st_mode & 07777, 0600u);
    // Both sides are parsed, so the order of keys and the spacing in the file do not matter.
    EXPECT_EQ(nlohmann::json::parse(contentOf(file)),
              nlohmann::json::parse(R"({"copiesOnArrival":false,"limit":-9007199254740993,"scale":1.25,
                  "defaultServer":"https://przekaz.example/ścieżka","sessions":["a",2]})"));

    const Settings again(file);
    EXPECT_EQ(again.boolean(u"copiesOnArrival"), false);
    EXPECT_EQ(again.integer(u"limit"), -9'007'199'254'740'993);
    EXPECT_EQ(again.number(u"scale"), 1.25);
    EXPECT_EQ(again.text(u"defaultServer"), u"https://przekaz.example/ścieżka"_s);
    EXPECT_EQ(again.value(u"sessions"), nlohmann::json::array({"a", 2}));
    EXPECT_FALSE(again.contains(u"gone"));
}

TEST(Settings, AValueOfAnotherTypeGivesNothing)
{
    const auto file = test::freshFolder() / "settings.json";
    // Each value invites a conversion that must not happen: "true" is a text and no boolean, 1.5
    // is not cut to 1, and 18446744073709551615 is 2^64 - 1, too large for a signed 64-bit
    // integer.
    put(file, R"({"flag":"true","count":1.5,"huge":18446744073709551615,"small":-3,"word":7,"nothing":null})");
    const Settings settings(file);
    EXPECT_EQ(settings.boolean(u"flag"), std::nullopt);
    EXPECT_EQ(settings.integer(u"count"), std::nullopt);
    EXPECT_EQ(settings.number(u"count"), 1.5);
    EXPECT_EQ(settings.integer(u"huge"), std::nullopt);
    // A number may lose precision where an integer may not: both sides round to the same double,
    // 2^64.
    EXPECT_EQ(settings.number(u"huge"), 18446744073709551615.0);
    EXPECT_EQ(settings.integer(u"small"), -3);
    EXPECT_EQ(settings.text(u"word"), std::nullopt);
    EXPECT_EQ(settings.text(u"flag"), u"true"_s);
    // A stored null counts as present and comes back as a JSON null, unlike a key that is not
    // there.
    EXPECT_TRUE(settings.contains(u"nothing"));
    EXPECT_EQ(settings.value(u"nothing"), nlohmann::json(nullptr));
}

TEST(Settings, AFileThatIsNoObjectIsSetAsideByteForByte)
{
    // The cases fail at different points: the empty and the cut text do not parse, while the array
    // and null are valid JSON but no objects. The last one needs its length of 4 given, since it
    // begins with a zero byte that would otherwise end the literal.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"cut short", "{\"defaultServer\": \"https://przekaz.exa"},
        {"an array", "[1, 2]"},
        {"null", "null"},
        {"not UTF-8", "{\"name\": \"\xff\xfe\"}"},
        {"binary", std::string("\0\x01{}", 4)},
    };
    for (const auto& [name, bytes] : cases) {
        const auto folder = test::freshFolder();
        const auto file = folder / "settings.json";
        put(file, bytes);
        std::vector<QString> lines;
        // Optional, so that the object can be built inside the capture's scope and still be used
        // after it. The one error line expected below therefore comes from loading, not from the
        // later change.
        std::optional<Settings> settings;
        {
            const Log::Capture capture([&](Log::Level level, QStringView, QStringView text) {
                if (level == Log::Level::error)
                    lines.push_back(text.toString());
            });
            settings.emplace(file);
        }
        EXPECT_FALSE(settings->contains(u"defaultServer")) << name;
        EXPECT_EQ(lines.size(), 1u) << name;
        const auto aside = asideIn(folder);
        ASSERT_EQ(aside.size(), 1u) << name;
        EXPECT_EQ(settings->setAside(), aside.front()) << name;
        EXPECT_EQ(contentOf(aside.front()), bytes) << name;

        settings->setBoolean(u"copiesOnArrival", true);
        // The change goes to a new settings.json under the old name. Writing through to the moved
        // file would destroy the user's only copy of the broken content.
        EXPECT_EQ(contentOf(aside.front()), bytes) << name << ": a change never touches it";
        EXPECT_EQ(Settings(file).boolean(u"copiesOnArrival"), true) << name;
    }
}

TEST(Settings, AnEarlierBrokenFileIsNeverReplaced)
{
    const auto folder = test::freshFolder();
    const auto file = folder / "settings.json";
    put(file, "first broken");
    (void)Settings(file);
    put(file, "second broken");
    (void)Settings(file);
    // Works only because the second broken file has already been moved away and the name is free.
    // A folder in its place has to be moved whole, with what is inside.
    fs::create_directory(file);
    put(file / "inside", "a folder in its place");
    const Settings third(file);
    ASSERT_TRUE(third.setAside());
    EXPECT_EQ(contentOf(*third.setAside() / "inside"), "a folder in its place");

    std::vector<std::string> contents;
    // The folder from the third round carries the same prefix and is left out here, as it has no
    // bytes to compare.
    for (const auto& path : asideIn(folder))
        if (fs::is_regular_file(path))
            contents.push_back(contentOf(path));
    std::ranges::sort(contents);
    EXPECT_EQ(contents, (std::vector<std::string>{"first broken", "second broken"}));
}

TEST(Settings, AChangeThatCannotBeWrittenIsTakenBack)
{
    const auto file = test::freshFolder() / "settings.json";
    Settings settings(file);
    settings.setText(u"kept", u"yes"_s);
    // Something that cannot be replaced by a file takes the name.
    fs::remove(file);
    fs::create_directory(file);
    // With something inside, the folder cannot be cleared away as an empty one either, so the
    // write has to fail.
    put(file / "inside", "");
    try {
        settings.setText(u"kept", u"no"_s);
        ADD_FAILURE() << "the failed write passed";
    } catch (const SettingsError& error) {
        EXPECT_EQ(error.reason(), SettingsError::Case::write);
    }
    // The value in memory goes back to the old one; otherwise the program would go on with a
    // setting that is gone after a restart. A failed remove() has to put its key back in the same
    // way.
    EXPECT_EQ(settings.text(u"kept"), u"yes"_s);
    EXPECT_THROW(settings.remove(u"kept"), SettingsError);
    EXPECT_TRUE(settings.contains(u"kept"));
}

TEST(Settings, AnUnreadableFileIsLeftAloneAndNeverReplaced)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const auto folder = test::freshFolder("settings");
    const auto file = folder / "settings.json";
    put(file, R"({"secretStore":"keyring"})");
    ::chmod(file.c_str(), 0);
    Settings settings(file);
    // Nothing is known of the content, so it does not count as broken. Building the object still
    // succeeds; it is the change that throws.
    EXPECT_FALSE(settings.setAside());
    // These settings know nothing of "secretStore", so writing them out would replace the file
    // with one that holds "tab" alone. The owner can write to the folder, so permissions on the
    // file would not stop a rename over it.
    EXPECT_THROW(settings.setText(u"tab", u"x"_s), SettingsError);
    ::chmod(file.c_str(), 0600);
    EXPECT_EQ(contentOf(file), R"({"secretStore":"keyring"})");
    EXPECT_TRUE(asideIn(folder).empty());
}

TEST(Settings, ALinkToAnUnreadableFileIsLeftAloneAndNeverReplaced)
{
    // A file nobody may read, and one whose every read fails even for root: the memory file of a
    // process is a plain file, and reading its first page, which is never mapped, gives an I/O error.
    const auto folder = test::freshFolder("settings-link");
    const auto closed = folder / "closed.json";
    put(closed, R"({"secretStore":"keyring"})");
    ::chmod(closed.c_str(), 0);
    // And one in a folder that may not be looked into, so that even what the link points to is unknown.
    const auto shut = folder / "shut";
    fs::create_directory(shut);
    put(shut / "settings.json", R"({"secretStore":"keyring"})");
    ::chmod(shut.c_str(), 0);
    // The process memory file fails for root too, so at least one target is tried whoever runs the
    // test; the other two rely on permission bits, which root passes by.
    std::vector<fs::path> targets{fs::path("/proc/self/mem")};
    if (::geteuid() != 0) {
        targets.push_back(closed);
        targets.push_back(shut / "settings.json");
    }
    for (const auto& target : targets) {
        const auto file = folder / "settings.json";
        // Takes away the link of the round before, not what it points to; create_symlink fails on
        // a name in use.
        fs::remove(file);
        fs::create_symlink(target, file);
        Settings settings(file);
        EXPECT_FALSE(settings.setAside()) << target;
        EXPECT_THROW(settings.setText(u"tab", u"x"_s), SettingsError) << target;
        EXPECT_TRUE(asideIn(folder).empty()) << target;
        // A rename onto the name would leave a plain file where the link was, even with the target
        // untouched. This has to hold before the next check, as read_symlink throws for anything
        // but a link.
        ASSERT_TRUE(fs::is_symlink(file)) << target;
        EXPECT_EQ(fs::read_symlink(file), target);
    }
    ::chmod(closed.c_str(), 0600);
    ::chmod(shut.c_str(), 0700);
    EXPECT_EQ(contentOf(closed), R"({"secretStore":"keyring"})");
}
