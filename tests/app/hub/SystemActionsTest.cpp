/*
 * Drives SystemActions against fakes for the desktop, the login entry and confirmations, and
 * checks which folders, links and beeps come out. A case builds a fresh Actions, sets what the
 * fakes can do, makes its calls and compares what was recorded, so nothing one case opened counts
 * in the next. The failure cases matter most: they pin down which second way is tried when the
 * first one does not work.
 */
#include "app/hub/SystemActions.h"
#include "tests/app/hub/DesktopFakes.h"

#include <gtest/gtest.h>

using namespace plivok;
using namespace plivok::test;

namespace {

// The setters get the addresses of this object's own members, so a copied Actions would still
// point at the original's fakes. Build one in place for each case.
struct Actions {
    SystemActions actions{"/home/ola/Pobrane"};
    FakeDesktop desktop;
    FakeLogin login;
    FakeConfirmations confirmations;

    Actions()
    {
        actions.setDesktop(&desktop);
        actions.setLoginStart(&login);
        actions.setConfirmations(&confirmations);
    }
};

// Fills only the first member of each entry, so the remaining members are compared at their
// defaults.
std::vector<FakeDesktop::Opened> shown(std::initializer_list<const char*> items)
{
    std::vector<FakeDesktop::Opened> list;
    for (const char* item : items)
        list.push_back({QString::fromUtf8(item)});
    return list;
}

} // namespace

TEST(SystemActions, BothSettingsLinksLeadToTheDownloadsFolder)
{
    struct Row {
        bool filesAndFolders;
        bool handlersWork;
        std::vector<FakeDesktop::Opened> opened;
    };
    // A second entry appears only where the handlers fail, since it is the fallback. When
    // revealing fails, the fallback opens /home/ola, the parent of the downloads folder.
    const Row rows[] = {
        {false, true, shown({"folder:/home/ola/Pobrane"})},
        {false, false, shown({"folder:/home/ola/Pobrane", "reveal:/home/ola/Pobrane"})},
        {true, true, shown({"reveal:/home/ola/Pobrane"})},
        {true, false, shown({"reveal:/home/ola/Pobrane", "folder:/home/ola"})},
    };
    for (const auto& row : rows) {
        Actions a;
        // Both switches move together, so a failing row defeats the fallback as well, and the list
        // still has to end after two entries.
        a.desktop.foldersOpen = a.desktop.revealWorks = row.handlersWork;
        a.actions.openPrivacySettings(row.filesAndFolders);
        EXPECT_EQ(a.desktop.opened, row.opened) << row.filesAndFolders << row.handlersWork;
    }
}

TEST(SystemActions, LaunchAtLogin)
{
    {
        Actions a;
        a.login.on = true;
        EXPECT_TRUE(a.actions.enableLaunchAtLogin());
        EXPECT_EQ(a.login.enables, 1); // written again, so it names the program where it is now
        EXPECT_TRUE(a.desktop.opened.empty());
    }
    {
        Actions a;
        a.login.writable = false;
        EXPECT_FALSE(a.actions.enableLaunchAtLogin());
        EXPECT_EQ(a.desktop.opened, shown({"folder:/autostart"}));
    }
    {
        Actions a;
        a.login.on = true;
        a.login.writable = false;
        // Turning it off with an entry that cannot be written only beeps. Unlike enabling, it
        // opens no folder, and the entry must still read as on.
        a.actions.setLaunchAtLogin(false);
        EXPECT_EQ(a.confirmations.beeps, 1);
        EXPECT_TRUE(a.login.on);
        EXPECT_TRUE(a.desktop.opened.empty());
    }
    {
        Actions a;
        a.actions.setLaunchAtLogin(true);
        EXPECT_TRUE(a.actions.launchesAtLogin());
        a.actions.setLaunchAtLogin(false);
        EXPECT_FALSE(a.actions.launchesAtLogin());
        EXPECT_EQ(a.confirmations.beeps, 0);
    }
}

TEST(SystemActions, ASessionsWebPageOpensInTheBrowserOnly)
{
    const std::pair<std::optional<QString>, bool> links[] = {
        {std::nullopt, false},
        {QStringLiteral("https://code.example.test/session/abc"), true},
        {QStringLiteral("HTTPS://code.example.test/s"), true},
        {QStringLiteral("file:///home/ola/.bashrc"), false},
        {QStringLiteral("x-terminal:run?cmd=rm"), false},
        {QStringLiteral("https://"), false},
        {QStringLiteral("to nie link"), false},
    };
    for (const auto& [link, opens] : links) {
        Actions a;
        PlivSession session;
        session.link = link;
        a.actions.openSessionLink(session);
        EXPECT_EQ(a.desktop.opened.size(), opens ? 1U : 0U) << link.value_or(u"-"_qs).toStdString();
        if (opens)
            EXPECT_TRUE(a.desktop.opened[0].raise);
    }
}
