// A start that cannot tell which keychain this installation uses says so and runs on without keys.

#include "app/shell/StationHub.h"
#include "base/Clock.h"
#include "platform/CurlHttpClient.h"
#include "platform/Folders.h"
#include "platform/Settings.h"
#include "tests/app/hub/DesktopFakes.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace plivok;
using namespace Qt::StringLiterals;

TEST(StationHubKeychain, AnUnknownRecordedKeychainIsToldAndTheRestRunsWithoutKeys)
{
    const auto folders = Folders::fromEnvironment();
    Settings{folders.settingsFile()}.setText(u"secretStore", u"sejf"_s);
    ManualClock clock;
    ManualClock linkClock;
    CurlHttpClient http{clock};
    test::FakeConfirmations confirmations;
    std::unique_ptr<StationHub> hub;
    ASSERT_NO_THROW(hub = std::make_unique<StationHub>(StationHub::Parts{
                        .folders = folders,
                        .clock = clock,
                        .linkClock = linkClock,
                        .http = http,
                        .desktop = {.confirmations = &confirmations},
                    }));
    ASSERT_TRUE(hub->keychainProblem());
    EXPECT_EQ(hub->keychainProblem()->choice(), KeychainChoiceError::Choice::unknown);

    // The owner hears what is wrong and where to mend it, once.
    ASSERT_EQ(confirmations.told.size(), 1u);
    const auto& [message, detail] = confirmations.told.front();
    EXPECT_EQ(message, u"Plivok nie sięga do swoich kluczy"_s);
    EXPECT_TRUE(detail.contains(QString::fromStdString(folders.settingsFile().string()))) << detail.toStdString();
    EXPECT_TRUE(detail.contains(u"„secretStore”"_s)) << detail.toStdString();

    // What needs no key runs; what needs one waits, and nothing is chosen or made in the keys' place.
    hub->startStation(false);
    hub->startPostbox();
    hub->open(u"vesmarick://card?c=zepsute"_s);
    EXPECT_EQ(hub->exchange().core().message(), u"To nie jest wizytówka Plivoka."_s);
    clock.advance(Postbox::retryDelay);
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    EXPECT_FALSE(hub->postbox().keychainReady());
    EXPECT_EQ(Settings{folders.settingsFile()}.text(u"secretStore"), u"sejf"_s);
    std::error_code none;
    int files = 0;
    for (auto entry = std::filesystem::recursive_directory_iterator(folders.secrets(), none);
         !none && entry != std::filesystem::recursive_directory_iterator(); entry.increment(none))
        files += entry->is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 0) << "no key was made in a file instead";
}
