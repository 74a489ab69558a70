#include "app/console/window/ConsoleQml.h"
#include "base/Language.h"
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

struct TeamScreen : testing::Test {
    TeamScreen()
    {
        ConsoleQml::install(scene.engine());
        console.start();
        console.open();
        console.model().select(ReruvuEkran::zespol);
        console.settle();
        scene.engine().rootContext()->setContextProperty(QStringLiteral("konsola"), &console.model());
        scene.window().resize(1100, 900);
        root = scene.load("import Plivok.Console.Moderation\nRwZespolEkran { width: 1100; reruvu: konsola }");
    }
    /// The first item named `name` under `root` in the tree of items, where a Repeater's rows are too.
    QQuickItem* find(const char* name) { return findUnder(root, QString::fromLatin1(name)); }
    static QQuickItem* findUnder(QQuickItem* item, const QString& name)
    {
        for (auto* child : item->childItems()) {
            if (child->objectName() == name)
                return child;
            if (auto* found = findUnder(child, name))
                return found;
        }
        return nullptr;
    }
    void click(QQuickItem* item, std::optional<QPointF> at = {})
    {
        const QPointF point = at.value_or(QPointF{item->width() / 2, item->height() / 2});
        QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, item->mapToScene(point).toPoint());
        scene.settle();
    }

    const Language::Binding bound{Language::pl};
    StandInConsole console{{}};
    test::QmlScene scene;
    QQuickItem* root = nullptr;
};

} // namespace

TEST_F(TeamScreen, ARowsMenuOffersTheOtherRolesAndPreparesTheCard)
{
    ASSERT_TRUE(root);
    auto* button = find("menuRzedu");
    auto* menu = find("menu");
    ASSERT_TRUE(button && menu);
    EXPECT_FALSE(menu->isVisible());
    click(button);
    ASSERT_TRUE(menu->isVisible());
    // The owner's row offers the three other roles, in the submenu beside its entry.
    EXPECT_FALSE(find("rola-wlasciciel"));
    auto* role = find("rola-administrator");
    ASSERT_TRUE(role);
    EXPECT_FALSE(role->isVisible());
    click(find("zmienRole"));
    ASSERT_TRUE(role->isVisible());
    click(role);
    EXPECT_FALSE(menu->isVisible());
    ASSERT_TRUE(console.model().karta());
    EXPECT_EQ(console.model().karta()->rodzaj, QStringLiteral("zmien_role"));
    EXPECT_EQ(console.model().karta()->dane["rola"].get<std::string>(), "administrator");
}

TEST_F(TeamScreen, AClickBesideAnOpenMenuClosesItAndPreparesNothing)
{
    ASSERT_TRUE(root);
    auto* menu = find("menu");
    ASSERT_TRUE(menu);
    click(find("menuRzedu"));
    ASSERT_TRUE(menu->isVisible());
    click(root, QPointF{200, 40}); // on the headline
    EXPECT_FALSE(menu->isVisible());
    click(find("menuRzedu"));
    click(find("odwolaj"));
    ASSERT_TRUE(console.model().karta());
    EXPECT_EQ(console.model().karta()->rodzaj, QStringLiteral("odwolaj_klucz"));
}
