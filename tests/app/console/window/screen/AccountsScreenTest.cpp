/*
 * Loads the QML accounts screen over a StandInConsole model, works it with mouse clicks and checks
 * which command the model then holds in karta(). The fixture opens the console, selects the
 * accounts screen and publishes the model to QML as "konsola". A test then calls lookUp, which
 * loads the screen for one account and waits for its data before anything is clicked.
 */
#include "app/console/window/ConsoleQml.h"
#include "kit/console/Reruvu.h"
#include "tools/serwer/StandInConsole.h"

#include "tests/app/ui/QmlScene.h"

#include <QQmlContext>
// The console links the widgets for its tray, and QtTest then takes the application for a QApplication;
// these views run under the GUI application of the screen tests.
#undef QT_WIDGETS_LIB
#include <QTest>

#include <gtest/gtest.h>

using namespace plivok;

namespace {

/// The accounts screen over the stand-in console, with an account looked up as the operator would.
struct AccountsScreen : testing::Test {
    AccountsScreen()
    {
        // Has to come before lookUp() loads QML that imports Plivok.Console.Moderation.
        ConsoleQml::install(scene.engine());
        console.start();
        console.open();
        console.model().select(ReruvuEkran::konta);
        console.settle();
        scene.engine().rootContext()->setContextProperty(QStringLiteral("konsola"), &console.model());
    }

    // Pastes `q` into QML source as it stands, so it must hold no quotes or backslashes. Returns
    // null if the screen does not load.
    QQuickItem* lookUp(const char* q)
    {
        auto* screen = scene.load(
            QStringLiteral("import Plivok.Console.Moderation\nRwKontaEkran { width: 820; reruvu: konsola; q: \"")
            + QString::fromUtf8(q) + QStringLiteral("\"; powod: \"zgłoszenie Z-3\" }"));
        if (!screen)
            return nullptr;
        scene.window().resize(900, 800);
        QMetaObject::invokeMethod(screen, "otworz");
        EXPECT_TRUE(StandInConsole::pumpUntil([&] { return console.model().konto().has_value(); }));
        scene.settle();
        return screen;
    }
    QQuickItem* find(QQuickItem* root, const char* name)
    {
        return test::QmlScene::find(root, QString::fromLatin1(name));
    }
    void click(QQuickItem* item)
    {
        // The click goes to the window and not to the item, so the item's centre is mapped to the
        // scene first.
        QTest::mouseClick(&scene.window(), Qt::LeftButton, {},
                          item->mapToScene({item->width() / 2, item->height() / 2}).toPoint());
        scene.settle();
    }

    // Declared before the scene and so destroyed after it: the loaded QML refers to this model.
    StandInConsole console{{}};
    test::QmlScene scene;
};

} // namespace

TEST_F(AccountsScreen, TheDeviceMenuPreparesTheDetachOfTheDeviceChosen)
{
    auto* screen = lookUp("anna.nowak");
    ASSERT_TRUE(screen);
    auto* choose = find(screen, "wybierz");
    auto* menu = find(screen, "urzadzenia");
    ASSERT_TRUE(choose && menu);
    EXPECT_TRUE(find(screen, "usun")->isEnabled());
    EXPECT_FALSE(menu->isVisible());

    // A click elsewhere closes the menu and chooses nothing.
    click(choose);
    ASSERT_TRUE(menu->isVisible());
    QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, QPoint(5, 5));
    scene.settle();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(console.model().karta());

    click(choose);
    QQuickItem* laptop = nullptr;
    // The entries sit two levels below the menu and are told apart by the device's name in their
    // modelData.
    for (auto* part : menu->childItems())
        for (auto* entry : part->childItems())
            if (entry->property("modelData").toMap().value("nazwa") == "Laptop w pracy")
                laptop = entry;
    ASSERT_TRUE(laptop);
    click(laptop);
    EXPECT_FALSE(menu->isVisible());
    ASSERT_TRUE(console.model().karta());
    EXPECT_EQ(console.model().karta()->rodzaj, "odlacz_urzadzenie");
    // The command must carry the device that was clicked.
    EXPECT_EQ(console.model().karta()->dane, (Json::Value{{"urzadzenie", "Laptop w pracy"}}));
}

TEST_F(AccountsScreen, AnAccountWithoutDevicesHasBothCommandsDisabled)
{
    auto* screen = lookUp("stare.konto");
    ASSERT_TRUE(screen);
    EXPECT_FALSE(find(screen, "wybierz")->isEnabled());
    EXPECT_FALSE(find(screen, "usun")->isEnabled());
    // A click on the disabled button must not prepare a command either.
    click(find(screen, "usun"));
    EXPECT_FALSE(console.model().karta());
}
