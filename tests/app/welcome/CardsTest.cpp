/*
 * Loads the welcome cards as QML and checks their texts, which buttons are enabled, and how they
 * react to dragging. Most tests build a card in a given state from a line of QML, then find its
 * parts by objectName and read their properties. The throw gesture is tested twice, first as plain
 * numbers in CardRules and then with pointer events sent to the window. The last test follows a
 * pairing link from the flow to a screenshot that another program decodes.
 */
#include "app/welcome/CardRules.h"
#include "app/welcome/MacWelcomeFlow.h"
#include "tests/app/ui/QmlScene.h"
#include "tests/app/welcome/FlowHarness.h"
#include "tests/support/Wait.h"

#include <QMouseEvent>
#include <QProcess>
#include <QQmlProperty>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

using namespace plivok;

namespace {

// Puts the cards' import in front of the body; QmlScene::load adds its own imports above that, so
// imports still precede the item.
QString card(const QString& body)
{
    return QStringLiteral("import Plivok.Welcome\n") + body;
}

QString textOf(QQuickItem* root, const char* name)
{
    auto* item = test::QmlScene::find(root, QString::fromLatin1(name));
    // The marker tells a missing item from one whose text is empty, which one of the failed states
    // expects.
    return item ? item->property("text").toString() : QStringLiteral("<none>");
}

// A pointer event straight to the window, as the windowing system would deliver it.
void mouse(QQuickWindow& window, QEvent::Type type, QPoint at)
{
    // Qt reports the buttons still held after the event, so a release has none.
    const auto buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event{type, at, window.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier};
    QCoreApplication::sendEvent(&window, &event);
}

} // namespace

TEST(Cards, EveryCardLoadsInEachOfItsStates)
{
    const QString bodies[] = {
        QStringLiteral("HelloCard {}"),
        QStringLiteral("HelloCard { replaces: \"2.1\" }"),
        QStringLiteral("HelloCard { mode: \"working\"; replaces: \"2.1\"; downgrade: true }"),
        QStringLiteral("HelloCard { mode: \"failed\"; message: \"<b>x</b>\" }"),
        QStringLiteral("HomeCard {}"),
        QStringLiteral("PermissionsCard { network: \"granted\"; downloads: \"denied\" }"),
        QStringLiteral("PairCard { link: \"vesmarick://pair?k=abc\"; site: \"plivok.example\" }"),
        QStringLiteral("FlickCard {}"),
        QStringLiteral("FlickCard { arrived: true; kind: \"text\"; arrivalText: \"x\" }"),
    };
    // A new scene for each body, so that no state carries over from one card to the next.
    for (const auto& body : bodies) {
        test::QmlScene scene;
        EXPECT_NE(scene.load(card(body)), nullptr) << body.toStdString();
    }
}

TEST(Cards, TheHelloCardNamesTheInstallAndShowsAFailureAsItIs)
{
    struct Case {
        QString body;
        QString button;
        QString status;
    };
    // The button depends on `replaces` and `downgrade`: without the former it installs, with it
    // alone it updates, with both it replaces a newer version. A failure changes the status and
    // not the button. Its message has to come through untouched, with tags and %1 left in place,
    // and an empty one must not bring back the usual text.
    const Case cases[] = {
        // Without an installed copy there is nothing to downgrade.
        {"HelloCard { downgrade: true }", "Zainstaluj",
         "Plivok zainstaluje się w\u00a0folderze aplikacji i\u00a0zamieszka w\u00a0zasobniku panelu."},
        {"HelloCard { replaces: \"2.1\" }", "Zaktualizuj",
         "Zastąpi wersję 2.1 w\u00a0Aplikacjach. Poprzednia trafi do Kosza."},
        {"HelloCard { replaces: \"2.1\"; downgrade: true }", "Zastąp starszą wersją",
         "W\u00a0Aplikacjach jest nowsza wersja 2.1. Zastąpisz ją starszą, a\u00a0nowsza trafi do Kosza."},
        {"HelloCard { mode: \"failed\"; message: \"<b>x</b> %1\"; replaces: \"2.1\" }", "Zaktualizuj", "<b>x</b> %1"},
        {"HelloCard { mode: \"failed\"; message: \"\" }", "Zainstaluj", ""},
    };
    for (const auto& [body, button, status] : cases) {
        test::QmlScene scene;
        auto* root = scene.load(card(body));
        ASSERT_TRUE(root);
        EXPECT_EQ(textOf(root, "install"), button) << body.toStdString();
        EXPECT_EQ(textOf(root, "status"), status) << body.toStdString();
    }
}

TEST(Cards, WhileInstallingTheHelloCardOffersNothing)
{
    test::QmlScene scene;
    auto* root = scene.load(card("HelloCard { mode: \"working\" }"));
    ASSERT_TRUE(root);
    EXPECT_FALSE(test::QmlScene::find(root, "install")->isEnabled());
    // Opacity alone does not stop clicks in Qt Quick, so the faded button has to be disabled as
    // well.
    EXPECT_FALSE(test::QmlScene::find(root, "close")->isEnabled());
    EXPECT_EQ(test::QmlScene::find(root, "close")->opacity(), 0);
}

TEST(Cards, AThrowInstallsOnlyPastItsThresholds)
{
    const CardRules rules;
    // Negative is upwards. At rest the limit is strict: -90 stays and -91 throws. Speed counts in
    // its own direction, so -40 throws at -520 but not at 520, and -89 needs just the push of
    // -400.
    const std::tuple<double, double, bool> cases[] = {
        {-90, 0, false}, {-91, 0, true}, {-40, 520, false}, {-40, -520, true}, {100, 0, false}, {-89, -400, true},
    };
    for (const auto& [translation, velocity, throws] : cases)
        EXPECT_EQ(rules.throws(translation, rules.predictedEnd(translation, velocity)), throws)
            << translation << " " << velocity;
    // Downwards the card follows at 0.15 of the drag, 100 giving 15; upwards it follows the
    // pointer exactly.
    EXPECT_DOUBLE_EQ(rules.follow(100), 15);
    EXPECT_DOUBLE_EQ(rules.follow(-120), -120);
}

TEST(Cards, TheHelloCardIsThrownUpwardsOnlyWhenItMayInstall)
{
    struct Case {
        const char* mode;
        int dy;
        double followed; // where the card stands just before the release
        int installs;
    };
    const Case cases[] = {
        {"ready", -120, -120, 1},  {"ready", -80, -80, 0},
        {"ready", 100, 15, 0}, // a downward drag holds back and never installs
        {"failed", -120, -120, 1}, {"working", -120, 0, 0},
    };
    for (const auto& [mode, dy, followed, installs] : cases) {
        test::QmlScene scene;
        // Adds a counter to the card itself, so a throw that installed twice would show as well.
        auto* root = scene.load(card(QStringLiteral("HelloCard { property int installs: 0; mode: \"%1\"; "
                                                    "onInstall: installs++ }")
                                         .arg(QLatin1StringView(mode))));
        ASSERT_TRUE(root);
        // From an empty spot of the card, in steps slow enough to leave no speed at the release.
        const QPoint start{185, 160};
        mouse(scene.window(), QEvent::MouseButtonPress, start);
        for (int step = 1; step <= 10; ++step) {
            QTest::qWait(10);
            // Ten equal steps, the last of them at the full distance: -120 moves by -12 each time.
            mouse(scene.window(), QEvent::MouseMove, start + QPoint{0, dy * step / 10});
        }
        // Checked before the release, while the card is still held. In the working state it must
        // not follow the pointer at all.
        EXPECT_DOUBLE_EQ(root->property("drag").toDouble(), followed) << mode << " " << dy;
        // The rest before the release lets the speed die away, so that -80 is judged by distance
        // and does not install.
        QTest::qWait(150);
        mouse(scene.window(), QEvent::MouseButtonRelease, start + QPoint{0, dy});
        EXPECT_EQ(root->property("installs").toInt(), installs) << mode << " " << dy;
    }
}

TEST(Cards, ThePermissionsButtonWaitsForBothRows)
{
    // The button is enabled in just one of the four cases, with both rows waiting. One answered
    // row is enough to disable it, and the title changes while the rows are asking.
    const std::tuple<QString, QString, bool, QString> cases[] = {
        {"waiting", "waiting", true, "Pozwól"},
        {"asking", "asking", false, "Sprawdzam…"},
        {"waiting", "granted", false, "Pozwól"},
        {"granted", "denied", false, "Pozwól"},
    };
    for (const auto& [network, downloads, enabled, title] : cases) {
        test::QmlScene scene;
        auto* root = scene.load(
            card(QStringLiteral("PermissionsCard { network: \"%1\"; downloads: \"%2\" }").arg(network, downloads)));
        ASSERT_TRUE(root);
        auto* allow = test::QmlScene::find(root, "allow");
        EXPECT_EQ(allow->isEnabled(), enabled) << network.toStdString() << downloads.toStdString();
        EXPECT_EQ(allow->property("text").toString(), title);
    }
}

TEST(Cards, ADeniedRowSaysSoInsteadOfItsDetail)
{
    test::QmlScene scene;
    auto* root = scene.load(card("PermissionsCard { network: \"granted\"; downloads: \"denied\" }"));
    ASSERT_TRUE(root);
    // Both rows have children with the same object names, so each lookup below starts from its own
    // row and not from the card.
    auto* network = test::QmlScene::find(root, "network");
    auto* downloads = test::QmlScene::find(root, "downloads");
    EXPECT_EQ(textOf(network, "detail"), u"iPhone znajduje ten komputer");
    EXPECT_EQ(test::QmlScene::find(network, "granted")->opacity(), 1);
    EXPECT_EQ(textOf(downloads, "detail"), u"Nie można tu zapisywać. Sprawdź uprawnienia folderu Pobrane.");
    EXPECT_EQ(test::QmlScene::find(downloads, "granted")->opacity(), 0);
}

TEST(Cards, TheFlickCardTurnsIntoThePasteCard)
{
    test::QmlScene scene;
    auto* root = scene.load(card("FlickCard { pairedName: \"<b>Ania</b>\" }"));
    ASSERT_TRUE(root);
    EXPECT_EQ(textOf(root, "phone"), u"<b>Ania</b>");
    EXPECT_EQ(textOf(root, "title"), u"Machnij.");
    EXPECT_EQ(textOf(root, "later"), u"Później");
    // Changes the loaded card instead of making a new one, so the texts have to follow the
    // properties.
    root->setProperty("arrived", true);
    root->setProperty("arrivalText", QStringLiteral("Tekst"));
    // Lets the change of content run before the texts are read.
    scene.settle();
    EXPECT_EQ(textOf(root, "title"), u"Ctrl+V.");
    EXPECT_EQ(textOf(root, "body"), u"Tekst");
    EXPECT_EQ(textOf(root, "done"), u"Gotowe");
}

TEST(Cards, ThePairingCardOffersOnlyALinkItHas)
{
    const std::tuple<QString, bool> cases[] = {{"", false}, {"vesmarick://pair?k=abc", true}};
    for (const auto& [link, offered] : cases) {
        test::QmlScene scene;
        auto* root = scene.load(card(QStringLiteral("PairCard { link: \"%1\" }").arg(link)));
        ASSERT_TRUE(root);
        EXPECT_EQ(test::QmlScene::find(root, "copy")->isEnabled(), offered) << link.toStdString();
        // Without a link the code must report itself as not valid, in step with the copy button.
        EXPECT_EQ(test::QmlScene::find(root, "code")->property("valid").toBool(), offered) << link.toStdString();
    }
}

TEST(Cards, ThePairingCodeReadsAsTheLinkItself)
{
    const auto zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    // The decoder is an optional tool, so its absence skips the test and does not fail it.
    if (zbar.isEmpty())
        GTEST_SKIP() << "zbarimg is not installed";
    test::FlowHarness h;
    auto flow = h.flow(MacWelcomeStep::pair);
    // The code exists once the Station has read its keys at its first start.
    h.station->start(false);
    // The link appears some time after the start; going on sooner would compare an empty text.
    ASSERT_TRUE(test::waitFor([&] { return !flow->pairingLink().isEmpty(); }));
    const auto link = flow->pairingLink();

    test::QmlScene scene;
    auto* root = scene.load(card("PairCard {}"));
    ASSERT_TRUE(root);
    // Set as a property and not written into the QML text, so the link needs no escaping there.
    root->setProperty("link", link);
    // Gives the window time to draw the code before the screenshot.
    scene.settle(100);
    const auto file = test::freshFolder("shot") / "pair.png";
    ASSERT_TRUE(scene.window().grabWindow().save(QString::fromStdString(file.string())));

    QProcess decode;
    // --raw leaves out the name of the code type, so the output is the link and a line break,
    // which trimmed() removes.
    decode.start(zbar, {QStringLiteral("--raw"), QStringLiteral("-q"), QString::fromStdString(file.string())});
    ASSERT_TRUE(decode.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(decode.readAllStandardOutput()).trimmed(), link);
}
