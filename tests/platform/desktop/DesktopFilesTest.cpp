/*
 * Checks the files through which the program joins the desktop: how DesktopEntry quotes and
 * escapes an Exec line, how Autostart switches its entry on and off, and how DesktopIntegration
 * enters itself as the link handler. An Exec value passes two layers, quoting of words and then
 * the escapes of the file, and the tests look at the first alone and at both together. Autostart
 * and DesktopIntegration get their folders from the caller, so the tests hand them fresh ones.
 */
#include "platform/desktop/Autostart.h"
#include "platform/desktop/DesktopEntry.h"
#include "platform/desktop/DesktopError.h"
#include "platform/desktop/DesktopIntegration.h"

#include "base/PrivateFile.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace plivok;

namespace {

// A file that cannot be opened reads as an empty string, which then fails the comparison with the
// expected text.
std::string text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

TEST(DesktopEntry, QuotesExecWordsByTheDesktopEntryRules)
{
    const std::pair<QString, QString> cases[] = {
        {"/opt/Plivok.app/plivok", "/opt/Plivok.app/plivok"},
        {"/home/a b/Applications/Plivok.app/plivok", "\"/home/a b/Applications/Plivok.app/plivok\""},
        {"/home/$x/`y`", "\"/home/\\$x/\\`y\\`\""},
        {"/home/say \"hi\"", "\"/home/say \\\"hi\\\"\""},
        {"/home/back\\slash", "\"/home/back\\\\slash\""},
        {"/home/100%", "/home/100%%"},
        {"/home/it's;done", "\"/home/it's;done\""},
        {"", "\"\""},
    };
    for (const auto& [word, quoted] : cases)
        EXPECT_EQ(DesktopEntry::quoteArgument(word), quoted) << word.toStdString();
}

TEST(DesktopEntry, ExecLineSurvivesTheFileEscapes)
{
    DesktopEntry entry;
    entry.name = "Plivok";
    entry.program = "/home/back\\slash/plivok";
    // Goes after the quoted program as it is: inside the quotes, or with its percent sign doubled,
    // it would no longer be a field code.
    entry.fieldCode = "%u";
    const auto bytes = entry.render();
    // In the file a backslash of the quoted word is doubled once more.
    EXPECT_TRUE(bytes.contains("Exec=\"/home/back\\\\\\\\slash/plivok\" %u\n")) << bytes.constData();
    // value() undoes the escapes of the file but not the quoting of words. The one backslash of
    // the path becomes two by quoting and four in the file, and two are left here.
    EXPECT_EQ(DesktopEntry::value(bytes, "Exec"), QString("\"/home/back\\\\slash/plivok\" %u"));
}

TEST(DesktopEntry, RefusesWhatAnExecLineCannotCarry)
{
    DesktopEntry entry;
    // A line break would end the Exec line and let the rest of the path begin a line of its own,
    // so render() throws instead of writing a changed path.
    entry.program = "/home/line\nbreak/plivok";
    try {
        (void)entry.render();
        FAIL() << "rendered";
    } catch (const DesktopError& error) {
        EXPECT_EQ(error.reason(), DesktopError::Case::unfitPath);
    }
}

TEST(Autostart, WritesAndRemovesItsEntry)
{
    const auto config = test::freshFolder("config");
    const Autostart autostart{config};
    EXPECT_FALSE(autostart.enabled());
    autostart.enable("/home/o/Applications/Plivok.app/plivok", "/home/o/Applications/Plivok.app/plivok.svg");
    EXPECT_EQ(autostart.file(), config / "autostart" / "pl.vesmarick.Plivok.desktop");
    // The whole text is compared, so a new key or another order has to be entered here too. Exec
    // carries no field code, as a start at login has no link to pass on.
    EXPECT_EQ(text(autostart.file()), "[Desktop Entry]\n"
                                      "Type=Application\n"
                                      "Version=1.0\n"
                                      "Name=Plivok\n"
                                      "Exec=/home/o/Applications/Plivok.app/plivok\n"
                                      "Icon=/home/o/Applications/Plivok.app/plivok.svg\n"
                                      "Terminal=false\n"
                                      "NoDisplay=true\n"
                                      "X-GNOME-Autostart-enabled=true\n");
    EXPECT_TRUE(autostart.enabled());
    autostart.disable();
    EXPECT_FALSE(std::filesystem::exists(autostart.file()));
    EXPECT_FALSE(autostart.enabled());
    // Switching off twice is no error: a file that is already gone is the wanted result.
    autostart.disable(); // nothing there any more
}

TEST(Autostart, HonoursTheSwitchesSessionsWrite)
{
    const auto config = test::freshFolder("config");
    const Autostart autostart{config};
    // Either switch is enough to turn the entry off, and an entry with neither counts as on. In
    // the last case Hidden belongs to another group, so the reader must not search past the end of
    // [Desktop Entry].
    const std::pair<const char*, bool> cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=plivok\n", true},
        {"[Desktop Entry]\nExec=plivok\nHidden=true\n", false},
        {"[Desktop Entry]\nExec=plivok\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nExec=plivok\n[Other]\nHidden=true\n", true},
    };
    for (const auto& [content, enabled] : cases) {
        PrivateFile::write(content, autostart.file());
        EXPECT_EQ(autostart.enabled(), enabled) << content;
    }
}

TEST(DesktopIntegration, MakesItselfTheLinkHandlerAndKeepsTheRest)
{
    struct Case {
        const char* before;
        const char* after;
    };
    // The cases in order: an empty list gets the group and the line; a group without the key gets
    // the line at its end, before the blank line that parts it from the next; another program's
    // entry is replaced where it stands; a list without the group gets it at the end. What else
    // the user had there stays byte for byte.
    const Case cases[] = {
        {"", "[Default Applications]\nx-scheme-handler/vesmarick=pl.vesmarick.Plivok.desktop\n"},
        {"[Default Applications]\ntext/html=firefox.desktop\n\n[Added Associations]\nimage/png=gimp.desktop\n",
         "[Default Applications]\ntext/html=firefox.desktop\nx-scheme-handler/vesmarick=pl.vesmarick.Plivok.desktop\n"
         "\n[Added Associations]\nimage/png=gimp.desktop\n"},
        {"[Default Applications]\nx-scheme-handler/vesmarick=other.desktop\ntext/html=firefox.desktop\n",
         "[Default Applications]\nx-scheme-handler/vesmarick=pl.vesmarick.Plivok.desktop\ntext/html=firefox.desktop\n"},
        {"[Added Associations]\nimage/png=gimp.desktop\n",
         "[Added Associations]\nimage/png=gimp.desktop\n[Default Applications]\n"
         "x-scheme-handler/vesmarick=pl.vesmarick.Plivok.desktop\n"},
    };
    for (const auto& [before, after] : cases)
        EXPECT_EQ(DesktopIntegration::withDefault(before, "Default Applications", DesktopIntegration::linkType,
                                                  DesktopIntegration::entryName),
                  QByteArray(after))
            << before;
}

TEST(DesktopIntegration, WritesTheLauncherEntry)
{
    const auto data = test::freshFolder("data");
    const auto config = test::freshFolder("config");
    const DesktopIntegration integration{data, config};
    integration.install(AppBundle{"/opt/Plivok.app"});
    const auto entry = PrivateFile::read(integration.entryFile()).value();
    EXPECT_EQ(DesktopEntry::value(entry, "Exec"), QString("/opt/Plivok.app/plivok %u"));
    // The value is a list, whose items each end in a semicolon, even a single one.
    EXPECT_EQ(DesktopEntry::value(entry, "MimeType"), QString("x-scheme-handler/vesmarick;"));
    EXPECT_EQ(DesktopEntry::value(entry, "Icon"), QString("/opt/Plivok.app/plivok.svg"));
    // The config folder is new, so the result is the same as for the empty list in the test above.
    EXPECT_EQ(text(integration.handlerList()),
              "[Default Applications]\nx-scheme-handler/vesmarick=pl.vesmarick.Plivok.desktop\n");
}
