/*
 * Checks which parts the console's root view puts on screen as the model changes: the panel
 * follows the session, while the command card and the proposed server come and go independently of
 * it. Changes made directly on the model show at once; only the login has to be settled.
 */
#include "app/console/window/ReruvuWidokStan.h"

#include "tools/serwer/StandInConsole.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

TEST(ReruvuWidokStan, ShowsThePanelOnlyWhileASessionIsOpen)
{
    StandInConsole console{{}};
    ReruvuWidokStan root;
    root.setReruvu(&console.model());
    EXPECT_FALSE(root.panel()); // bezKlucza until the key is loaded
    console.start();
    EXPECT_FALSE(root.panel());
    // Holding the signature keeps the login in its middle state long enough to see that it shows
    // no panel yet.
    console.holdSignatures(true);
    console.spawn(console.model().open());
    EXPECT_EQ(console.model().stan().kind, ReruvuStan::Kind::otwiera);
    EXPECT_FALSE(root.panel());
    console.holdSignatures(false);
    console.settle();
    EXPECT_TRUE(root.panel());
    console.model().close({});
    EXPECT_FALSE(root.panel());
}

TEST(ReruvuWidokStan, LaysTheCardAndTheProposedServerOverEitherView)
{
    StandInConsole console{{}};
    console.start();
    ReruvuWidokStan root;
    root.setReruvu(&console.model());
    EXPECT_FALSE(root.karta());
    EXPECT_EQ(root.kartaId(), "");
    console.model().setKarta(ReruvuKarta{});
    EXPECT_TRUE(root.karta());
    // Kept for comparison: the next card has the same empty content, so only the id can tell the
    // two apart.
    const auto first = root.kartaId();
    console.model().setKarta(ReruvuKarta{});
    EXPECT_NE(root.kartaId(), first); // a new card comes in afresh
    // No session was opened in this test, so the proposal is shown without a panel beneath.
    console.model().setPropozycja(ReruvuSerwer{*UrlText::parse(u"https://reruvu.zapas.example"), QByteArray(32, 'k')});
    EXPECT_TRUE(root.propozycja());
    EXPECT_FALSE(root.panel());
    console.model().setKarta(std::nullopt);
    console.model().setPropozycja(std::nullopt);
    EXPECT_FALSE(root.karta());
    EXPECT_FALSE(root.propozycja());
}

} // namespace
} // namespace plivok
