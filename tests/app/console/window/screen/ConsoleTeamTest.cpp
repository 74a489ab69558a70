#include "app/console/window/ConsoleQml.h"
#include "base/Language.h"
#include "tools/serwer/SerwerStan.h"
#include "tools/serwer/StandInConsole.h"

#include "tests/app/console/window/screen/ConsoleViews.h"
#include "tests/app/ui/QmlScene.h"

#include <QAccessible>
#include <QPointer>
#include <QQmlContext>

#include <functional>
// The console links the widgets for its tray, and QtTest then takes the application for a QApplication;
// these views run under the GUI application of the screen tests.
#undef QT_WIDGETS_LIB
#include <QTest>

#include <gtest/gtest.h>

using namespace plivok;

namespace {

struct TeamScreen : testing::Test {
    explicit TeamScreen(StandInConsole::Options options = {}) : console(options)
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
    StandInConsole console;
    test::QmlScene scene;
    QQuickItem* root = nullptr;
};

/// The sample team, a revoked key among its standing ones.
struct SampleTeamScreen : TeamScreen {
    SampleTeamScreen() : TeamScreen({.zespol = true}) {}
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

// The minute's refresh changes a row's "ostatnio": its menu stays open and the keyboard focus stays where
// it was, since the row is the same row.
TEST_F(SampleTeamScreen, ARefreshKeepsAnOpenRowMenuAndTheFocus)
{
    ASSERT_TRUE(root);
    // Another person's row, whose last use the refresh moves; the console's own is "teraz" throughout.
    std::vector<QQuickItem*> buttons;
    const std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
        for (auto* child : item->childItems()) {
            if (child->objectName() == QStringLiteral("menuRzedu") && child->isVisible())
                buttons.push_back(child);
            collect(child);
        }
    };
    collect(root);
    ASSERT_GE(buttons.size(), 2u);
    QPointer<QQuickItem> button = buttons[1];
    QPointer<QQuickItem> menu = findUnder(button->parentItem(), QStringLiteral("menu"));
    ASSERT_TRUE(menu);
    const auto shown = [&] {
        return button->parentItem()->parentItem()->parentItem()->property("modelData").toMap().value("ostatnio");
    };
    const auto before = shown();
    click(button);
    ASSERT_TRUE(menu->isVisible());
    // The open menu holds the keys, on its first entry.
    QPointer<QQuickItem> focused = scene.window().activeFocusItem();
    ASSERT_TRUE(focused);

    console.server().stan().with([](SerwerStan::Doc& state) {
        for (auto& person : state["operatorzy"])
            if (person.contains("ostatnio"))
                person["ostatnio"] = person["ostatnio"].get<double>() - 3 * 86'400;
    });
    console.model().select(ReruvuEkran::zespol);
    console.settle();
    scene.settle();
    ASSERT_TRUE(button && menu && focused) << "the row was made anew";
    EXPECT_NE(shown(), before) << "the row shows the new time";
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(scene.window().activeFocusItem(), focused.data());
}

namespace {

// Every name that a screen reader finds under `node`, with its role.
void spoken(QAccessibleInterface* node, QList<std::pair<QString, QAccessible::Role>>& names)
{
    if (!node)
        return;
    if (const auto name = node->text(QAccessible::Name); !name.isEmpty())
        names.append({name, node->role()});
    for (int i = 0; i < node->childCount(); ++i)
        spoken(node->child(i), names);
}

} // namespace

TEST_F(SampleTeamScreen, ARevokedKeysRowHasNoMenuAndTheGridsCheckMarksAreRead)
{
    QAccessible::setActive(true);
    ASSERT_TRUE(root);
    scene.settle();
    QList<std::pair<QString, QAccessible::Role>> names;
    spoken(QAccessible::queryAccessibleInterface(&scene.window()), names);
    // Each row's button is read with the name of the row's person; a revoked key's row has only its empty
    // place, which is not read.
    int revoked = 0;
    int standing = 0;
    const std::function<void(QQuickItem*)> rows = [&](QQuickItem* item) {
        for (auto* child : item->childItems()) {
            if (child->objectName() == QStringLiteral("menuRzedu")) {
                const auto row = child->parentItem()->parentItem()->parentItem()->property("modelData").toMap();
                const bool gone = row[QStringLiteral("odwolany")].toBool();
                (gone ? revoked : standing)++;
                const auto name = row[QStringLiteral("menu")].toString();
                EXPECT_TRUE(name.startsWith(QStringLiteral("Zmień rolę albo odwołaj klucz: "))) << name.toStdString();
                EXPECT_EQ(names.contains(std::pair{name, QAccessible::ButtonMenu}), !gone) << name.toStdString();
                EXPECT_EQ(child->parentItem()->activeFocusOnTab(), !gone) << name.toStdString();
            }
            rows(child);
        }
    };
    rows(root);
    EXPECT_GT(revoked, 0);
    EXPECT_GT(standing, 0);

    // As many "tak" read out as check marks drawn.
    int marks = 0;
    const std::function<void(QQuickItem*)> count = [&](QQuickItem* item) {
        for (auto* child : item->childItems()) {
            marks += child->isVisible() && child->property("name").toString() == QStringLiteral("checkmark");
            count(child);
        }
    };
    count(root);
    ASSERT_GT(marks, 0);
    EXPECT_EQ(std::ranges::count(names, std::pair{QStringLiteral("tak"), QAccessible::StaticText}), marks);
}

TEST_F(TeamScreen, SpaceHeldOnARowsButtonOpensItsMenuAndChoosesNothing)
{
    ASSERT_TRUE(root);
    auto* dots = find("menuRzedu")->parentItem();
    auto* menu = find("menu");
    ASSERT_TRUE(menu);
    dots->forceActiveFocus(Qt::TabFocusReason);
    test::holdKey(scene, Qt::Key_Space);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_FALSE(find("rola-administrator")->isVisible()); // the first entry, the roles, stays shut
    EXPECT_FALSE(console.model().karta());
}
