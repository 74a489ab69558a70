// The hub of a normal start hands the Station's card links to the card exchange over its Postbox.

#include "app/shell/StationHub.h"
#include "base/Clock.h"
#include "kit/identity/DeviceCard.h"
#include "platform/CurlHttpClient.h"
#include "platform/Folders.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>

using namespace plivok;
using namespace Qt::StringLiterals;

TEST(StationHubCards, ACardLinkThatCannotBeUsedSaysWhyOnThePeopleScreen)
{
    // The test program's own home and XDG folders.
    const auto folders = Folders::fromEnvironment();
    // Secrets in files of this test's own, never in a keyring of the session.
    Settings{folders.settingsFile()}.setText(u"secretStore", u"file"_s);
    ManualClock clock;
    ManualClock linkClock;
    CurlHttpClient http{clock};
    StationHub hub{{.folders = folders, .clock = clock, .linkClock = linkClock, .http = http}};

    const DeviceCard someone(X25519::PrivateKey::generate().publicKey(), DeviceKind::iphone, u"Ola"_s,
                             UrlText::parse(u"https://relay.invalid"_s), u"AAAAAAAAAAAAAAAAAAAAAA"_s,
                             u"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"_s);
    const std::pair<QString, QString> cases[] = {
        {u"vesmarick://card?c=zepsute"_s, u"To nie jest wizytówka Plivoka."_s},
        // Without an account this computer cannot answer a card.
        {someone.url(), StationCardExchange::noAccount()},
    };
    for (const auto& [link, said] : cases) {
        hub.exchange().core().setMessage(std::nullopt);
        hub.open(link);
        EXPECT_EQ(hub.exchange().core().message(), said) << link.toStdString();
    }
}
