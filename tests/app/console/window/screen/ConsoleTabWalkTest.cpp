#include "base/Language.h"
#include "kit/console/ReruvuTypes.h"
#include "tools/serwer/StandInConsole.h"

#include "tests/app/console/window/screen/ConsoleViews.h"

#include <QMetaMethod>
#include <QQmlContext>

#include <set>

using namespace plivok;

namespace {

// Whether a QML handler listens to an object's signal; the question is protected, its answer is not.
struct Listened : QObject {
    static bool to(const QObject* object, const char* signal)
    {
        const auto* meta = object->metaObject();
        const int index = meta->indexOfSignal(signal);
        return index >= 0 && (object->*(&Listened::isSignalConnected))(meta->method(index));
    }
};

/// The places that a mouse click acts on under `item`: every shown, enabled mouse area that a handler
/// hears clicked or pressed.
void clickable(QQuickItem* item, std::vector<QQuickItem*>& found)
{
    if (!item->isVisible() || !item->isEnabled())
        return;
    // A mouse area's own `enabled` is whether it takes clicks, apart from the item's.
    if (item->inherits("QQuickMouseArea") && item->property("enabled").toBool()
        && (Listened::to(item, "clicked(QQuickMouseEvent*)") || Listened::to(item, "pressed(QQuickMouseEvent*)")))
        found.push_back(item);
    for (auto* child : item->childItems())
        clickable(child, found);
}

bool within(const QQuickItem* item, const QQuickItem* ancestor)
{
    for (; item; item = item->parentItem())
        if (item == ancestor)
            return true;
    return false;
}

/// The first item under `item` of the QML type `type`.
QQuickItem* ofType(QQuickItem* item, const char* type)
{
    for (auto* child : item->childItems()) {
        if (QLatin1String(child->metaObject()->className()).startsWith(QLatin1String(type) + "_QML"))
            return child;
        if (auto* found = ofType(child, type))
            return found;
    }
    return nullptr;
}

/// A short path of object names and types, for the message of a control that the keys miss.
std::string described(const QQuickItem* item)
{
    QStringList path;
    for (int depth = 0; item && depth < 4; item = item->parentItem(), ++depth)
        path.prepend(item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className())
                                                  : item->objectName());
    return path.join(u'/').toStdString();
}

// The console's window over the stand-in server, signed in as the owner, with a team to show.
struct TabWalk : test::ConsoleViews {
    TabWalk() : ConsoleViews(QStringLiteral("import Plivok.Console.Window\n"))
    {
        console.start();
        console.open();
        scene.engine().rootContext()->setContextProperty(QStringLiteral("konsola"), &console.model());
        scene.window().resize(1280, 900);
        root = load(R"(ReruvuWidok { width: 1280; height: 900; reruvu: konsola })");
    }
    ~TabWalk() override
    {
        scene.engine().rootContext()->setContextProperty(QStringLiteral("konsola"), nullptr);
        scene.settle();
    }

    void show(ReruvuEkran screen)
    {
        console.model().select(screen);
        ASSERT_TRUE(console.settle());
        scene.settle(600);
    }
    /// The reports screen at the sample code-parcel report, which a blocked sender has not yet closed.
    void showCodeParcelReport()
    {
        show(ReruvuEkran::zgloszenia);
        auto* screen = ofType(root, "RwZgloszeniaEkran");
        ASSERT_TRUE(screen);
        QMetaObject::invokeMethod(screen, "wybierz", Q_ARG(QVariant, QStringLiteral("g_24840")));
        ASSERT_TRUE(console.settle());
        scene.settle(600);
    }
    /// Fails for every place on the window that a click acts on and that Tab, going round once, misses.
    void everyClickReachedByTab()
    {
        root->forceActiveFocus();
        const auto reached = walk();
        ASSERT_GT(reached.size(), 3u);
        std::vector<QQuickItem*> areas;
        clickable(root, areas);
        for (auto* area : areas) {
            // The control is the area itself or what holds it; a field's input stands beside its area.
            const bool covered = std::ranges::any_of(reached, [&](QQuickItem* item) {
                return within(area, item) || item->parentItem() == area->parentItem();
            });
            EXPECT_TRUE(covered) << "only the mouse reaches " << described(area);
        }
    }
    /// Every item that takes the focus as Tab goes round the window once, from where it stands.
    std::vector<QQuickItem*> walk()
    {
        std::vector<QQuickItem*> reached;
        std::set<QQuickItem*> seen;
        for (int step = 0; step < 500; ++step) {
            key(Qt::Key_Tab);
            auto* now = scene.window().activeFocusItem();
            if (!now || !seen.insert(now).second)
                break;
            reached.push_back(now);
        }
        return reached;
    }

    const Language::Binding bound{Language::pl};
    StandInConsole console{{.zespol = true}};
    QQuickItem* root = nullptr;
};

} // namespace

TEST_F(TabWalk, TabAloneReachesEveryControlThatAClickReachesOnEveryScreen)
{
    ASSERT_TRUE(root);
    for (const auto screen : ReruvuEkrany::all) {
        SCOPED_TRACE(ReruvuEkrany::rawName(screen).toStdString());
        show(screen);
        everyClickReachedByTab();
    }
    SCOPED_TRACE("code parcel");
    showCodeParcelReport();
    ASSERT_TRUE(find(root, "powod"));
    everyClickReachedByTab();
}

TEST_F(TabWalk, ATeamRowsMenuOpensAndIsWalkedWithTheKeys)
{
    ASSERT_TRUE(root);
    show(ReruvuEkran::zespol);
    auto* button = find(root, "menuRzedu")->parentItem();
    auto* menu = find(root, "menu");
    auto* roles = find(root, "role");
    ASSERT_TRUE(button && menu && roles);
    button->forceActiveFocus(Qt::TabFocusReason);
    key(Qt::Key_Space);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_TRUE(menu->hasActiveFocus());
    key(Qt::Key_Escape); // closes it and hands the keys back
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(button->hasActiveFocus());

    key(Qt::Key_Return);
    key(Qt::Key_Down);
    key(Qt::Key_Up);
    key(Qt::Key_Left); // "Zmień rolę" opens its submenu towards the page
    ASSERT_TRUE(roles->isVisible());
    EXPECT_TRUE(roles->hasActiveFocus());
    key(Qt::Key_Right); // and the other way closes it alone
    EXPECT_FALSE(roles->isVisible());
    EXPECT_TRUE(menu->hasActiveFocus());
    key(Qt::Key_Return);
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_FALSE(menu->isVisible()); // the command card that opens takes the keys
    ASSERT_TRUE(console.model().karta());
    EXPECT_EQ(console.model().karta()->rodzaj, QStringLiteral("zmien_role"));
    // The owner's row offers the three other roles, the second of them "moderator".
    EXPECT_EQ(console.model().karta()->dane["rola"].get<std::string>(), "moderator");
}

TEST_F(TabWalk, TheThresholdEditorOpensWithTheKeysAndEscapeHandsThemBack)
{
    ASSERT_TRUE(root);
    show(ReruvuEkran::naduzycia);
    auto* change = find(root, "zmien");
    ASSERT_TRUE(change);
    change->forceActiveFocus(Qt::TabFocusReason);
    key(Qt::Key_Space);
    scene.settle();
    auto* typing = scene.window().activeFocusItem();
    ASSERT_TRUE(typing);
    EXPECT_TRUE(typing->inherits("QQuickTextInput"));
    key(Qt::Key_Escape);
    scene.settle();
    EXPECT_TRUE(change->hasActiveFocus());
}

TEST_F(TabWalk, TheReasonMenuOpensOnTheCurrentReasonAndTheArrowsChooseAnother)
{
    ASSERT_TRUE(root);
    showCodeParcelReport();
    auto* label = find(root, "powod");
    auto* menu = find(root, "powody");
    ASSERT_TRUE(label && menu);
    const QString before = label->property("text").toString();
    label->forceActiveFocus(Qt::TabFocusReason);
    key(Qt::Key_Return);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_TRUE(menu->hasActiveFocus());
    key(Qt::Key_Escape);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(label->hasActiveFocus());
    EXPECT_EQ(label->property("text").toString(), before);

    key(Qt::Key_Space);
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(label->hasActiveFocus());
    EXPECT_NE(label->property("text").toString(), before);
}

namespace {

// The names read out under `node`, which a text that is read as a whole must not have.
void namesUnder(QAccessibleInterface* node, QStringList& names)
{
    for (int i = 0; i < node->childCount(); ++i) {
        auto* child = node->child(i);
        if (!child)
            continue;
        if (const auto name = child->text(QAccessible::Name); !name.isEmpty())
            names << name;
        namesUnder(child, names);
    }
}

// Every text read as a whole on the window, with what is read again beneath it.
void readTwice(QAccessibleInterface* node, QStringList& found, int& wholes)
{
    if (!node)
        return;
    if (node->role() == QAccessible::StaticText) {
        ++wholes;
        QStringList again;
        namesUnder(node, again);
        if (!again.isEmpty())
            found << node->text(QAccessible::Name) + " ⟶ " + again.join(" | ");
        return;
    }
    for (int i = 0; i < node->childCount(); ++i)
        readTwice(node->child(i), found, wholes);
}

} // namespace

TEST_F(TabWalk, EveryTextOnEveryScreenIsReadOnce)
{
    QAccessible::setActive(true);
    ASSERT_TRUE(root);
    const auto readOnce = [&] {
        QStringList found;
        int wholes = 0;
        readTwice(QAccessible::queryAccessibleInterface(&scene.window()), found, wholes);
        EXPECT_GT(wholes, 10);
        EXPECT_TRUE(found.isEmpty()) << found.join("\n").toStdString();
    };
    for (const auto screen : ReruvuEkrany::all) {
        SCOPED_TRACE(ReruvuEkrany::rawName(screen).toStdString());
        show(screen);
        readOnce();
    }
    // An @name card that compares its spelling with a like name, letter by letter.
    SCOPED_TRACE("name card");
    show(ReruvuEkran::nazwy);
    auto* names = ofType(root, "RwNazwyEkran");
    ASSERT_TRUE(names);
    QMetaObject::invokeMethod(names, "otworz", Q_ARG(QVariant, QStringLiteral("anna.nowak")));
    ASSERT_TRUE(console.settle());
    scene.settle(600);
    ASSERT_TRUE(ofType(root, "RwNazwaKarta"));
    readOnce();
}
