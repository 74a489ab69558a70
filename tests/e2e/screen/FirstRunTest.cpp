// The first run through the keyboard: the home card's Return starts at login, the permissions card's
// Return lets the listener up, the pairing card shows its code; a relaunch comes back to that card.
#include "tests/e2e/screen/Program.h"

#include <QElapsedTimer>

using namespace plivok::e2e;
namespace test = plivok::test;

namespace {

/// Presses Return on the welcome card of `copy` until `done` holds: a card takes its key only once it
/// has come in, so the key is pressed again while nothing has come of it.
bool returnUntil(const QProcess& copy, const std::function<bool()>& done)
{
    QElapsedTimer sincePress;
    return test::waitFor(
        [&] {
            if (done())
                return true;
            if ((!sincePress.isValid() || sincePress.hasExpired(1000)) && focusedProcess() == copy.processId()) {
                press("Return");
                sincePress.start();
            }
            return false;
        },
        30s);
}

} // namespace

TEST(FirstRun, ARelaunchComesBackToTheCardItLeft)
{
    Tray tray;
    Owner owner;
    const auto atLogin = owner.config / "autostart" / "pl.vesmarick.Plivok.desktop";
    auto first = owner.start({"--powitanie"});
    ASSERT_TRUE(returnUntil(*first, [&] { return fs::exists(atLogin); })) << "the home card";
    EXPECT_EQ(listening(), 0);
    ASSERT_TRUE(returnUntil(*first, [] { return listening() > 0; })) << "the permissions card";
    QByteArray code;
    ASSERT_TRUE(test::waitFor([&] { return (code = codesOnScreen()).startsWith("vesmarick:"); }, 30s)) << code.data();
    stop(*first);
    ASSERT_EQ(listening(), 0);

    // Permissions were given before: the listener comes up at once, and the pairing card is back.
    auto again = owner.start({});
    EXPECT_TRUE(test::waitFor([] { return listening() > 0; }, 30s));
    EXPECT_TRUE(test::waitFor([] { return codesOnScreen().startsWith("vesmarick:"); }, 30s));
    EXPECT_TRUE(fs::exists(atLogin));
    EXPECT_EQ(owner.copies(), 1);
    EXPECT_EQ(Tray::icons(), 1);
    stop(*again);
}
