#include "app/console/look/RwLook.h"
#include "app/console/window/lock/ConsolePrompt.h"
#include "app/ui/Look.h"
#include "base/Language.h"
#include "base/SecretBytes.h"
#include "base/Task.h"
#include "base/UrlText.h"
#include "kit/console/ReruvuSerwer.h"
#include "kit/console/ReruvuTypes.h"
#include "tools/serwer/StandInConsole.h"

#include "tests/app/console/window/screen/ConsoleViews.h"

#include <QAccessible>
#include <QMetaMethod>
#include <QPointer>
#include <QQmlContext>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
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
/// hears clicked, pressed or released, and every field that takes typing. A layer over the whole window,
/// which only closes what lies open on it, is no control.
void clickable(QQuickItem* item, std::vector<QQuickItem*>& found)
{
    if (!item->isVisible() || !item->isEnabled())
        return;
    const auto* window = item->window();
    // A mouse area's own `enabled` is whether it takes clicks, apart from the item's.
    if (item->inherits("QQuickMouseArea") && item->property("enabled").toBool()
        && (Listened::to(item, "clicked(QQuickMouseEvent*)") || Listened::to(item, "pressed(QQuickMouseEvent*)")
            || Listened::to(item, "released(QQuickMouseEvent*)"))) {
        const QRectF where = item->mapRectToScene(item->boundingRect());
        if (!window || !where.contains(QRectF(QPointF(0, 0), window->size())))
            found.push_back(item);
    }
    if ((item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")) && !item->property("readOnly").toBool())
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

/// Whether the keys can land on `item`: Tab reaches it, or it is an entry that a menu's arrows reach.
bool focusable(QQuickItem* item)
{
    if (item->activeFocusOnTab())
        return true;
    // A menu's entries are reached by its arrows.
    return QLatin1String(item->metaObject()->className()).startsWith(QLatin1String("RwMenuPozycja_QML"));
}

/// The control that a mouse area belongs to: itself, or the nearest item above it that the keys can land
/// on; none when nothing up to the window can.
QQuickItem* controlOf(QQuickItem* area)
{
    // A whole panel that takes the keys is not the control of a small place in it.
    const auto size = [](const QQuickItem* item) { return item->width() * item->height(); };
    for (auto* item = area; item && size(item) <= 16 * std::max(1.0, size(area)); item = item->parentItem())
        if (focusable(item))
            return item;
    return nullptr;
}

/// The first shown item under `item` of the QML type `type`.
QQuickItem* shownOfType(QQuickItem* item, const char* type)
{
    for (auto* child : item->childItems()) {
        if (!child->isVisible())
            continue;
        if (QLatin1String(child->metaObject()->className()).startsWith(QLatin1String(type) + "_QML"))
            return child;
        if (auto* found = shownOfType(child, type))
            return found;
    }
    return nullptr;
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
        // The tests that need a screen reader ask for one.
        QAccessible::setActive(false);
        console.start();
        scene.engine().rootContext()->setContextProperty(QStringLiteral("konsola"), &console.model());
        scene.engine().rootContext()->setContextProperty(QStringLiteral("podpowiadacz"), &prompt);
        scene.window().resize(1280, 900);
    }
    ~TabWalk() override
    {
        scene.engine().rootContext()->setContextProperty(QStringLiteral("konsola"), nullptr);
        scene.engine().rootContext()->setContextProperty(QStringLiteral("podpowiadacz"), nullptr);
        scene.settle();
    }
    /// The window's content; on an open session unless told.
    void window(bool open = true)
    {
        if (open)
            console.open();
        root = load(R"(ReruvuWidok { width: 1280; height: 900; reruvu: konsola; pytanie: podpowiadacz })");
        scene.settle(400);
    }

    void show(ReruvuEkran screen)
    {
        console.model().select(screen);
        ASSERT_TRUE(console.settle());
        scene.settle(600);
    }
    /// Shows each screen in turn and runs `check` on it, naming the screen in its failures.
    void onEveryScreen(const std::function<void()>& check)
    {
        for (const auto screen : ReruvuEkrany::all) {
            SCOPED_TRACE(ReruvuEkrany::rawName(screen).toStdString());
            show(screen);
            check();
        }
    }
    /// The reports screen at the sample code-parcel report, which a blocked sender has not yet closed.
    void showCodeParcelReport(const QString& group = QStringLiteral("g_24840"))
    {
        show(ReruvuEkran::zgloszenia);
        auto* screen = ofType(root, "RwZgloszeniaEkran");
        ASSERT_TRUE(screen);
        QMetaObject::invokeMethod(screen, "wybierz", Q_ARG(QVariant, group));
        ASSERT_TRUE(console.settle());
        scene.settle(600);
    }
    /// The @names screen with the sample name's card open, which compares its spelling with a like one.
    void showNameCard()
    {
        show(ReruvuEkran::nazwy);
        auto* names = ofType(root, "RwNazwyEkran");
        ASSERT_TRUE(names);
        QMetaObject::invokeMethod(names, "otworz", Q_ARG(QVariant, QStringLiteral("anna.nowak")));
        ASSERT_TRUE(console.settle());
        scene.settle(600);
        ASSERT_TRUE(ofType(root, "RwNazwaKarta"));
    }
    /// The accounts screen with the sample account open.
    void showAccount()
    {
        show(ReruvuEkran::konta);
        auto* screen = ofType(root, "RwKontaEkran");
        ASSERT_TRUE(screen);
        screen->setProperty("q", QStringLiteral("anna.nowak"));
        screen->setProperty("powod", QStringLiteral("zgłoszenie Z-3"));
        QMetaObject::invokeMethod(screen, "otworz");
        ASSERT_TRUE(StandInConsole::pumpUntil([&] { return console.model().konto().has_value(); }));
        scene.settle(600);
        ASSERT_TRUE(ofType(root, "RwKartaKonta"));
    }
    /// A command card with a receipt and ready sentences, over the screen.
    void showCard()
    {
        Reruvu::KartaPolecenia karta;
        karta.rodzaj = "zamknij_zgloszenie";
        karta.tytul = "Zamknij zgłoszenie";
        karta.naKwit = "";
        karta.zdania = {"Utrzymujemy decyzję.", "Zmieniamy decyzję."};
        console.model().setKarta(karta);
        scene.settle(600);
        ASSERT_TRUE(ofType(root, "RwKartaPolecenia"));
    }

    /// The controls under `under` that a click reaches and the keys miss, as Tab goes round the window
    /// once from `from` (or, in an open menu, as its arrows go down it). Fails when there is no control
    /// at all, so that a detector that finds nothing cannot pass.
    std::vector<std::string> missed(QQuickItem* under, QQuickItem* from = nullptr, Qt::Key step = Qt::Key_Tab)
    {
        std::vector<QQuickItem*> areas;
        clickable(under, areas);
        EXPECT_FALSE(areas.empty()) << "no control under " << described(under);
        if (from)
            from->forceActiveFocus(Qt::TabFocusReason);
        else
            root->forceActiveFocus();
        const auto reached = walk(step);
        std::vector<std::string> found;
        for (auto* area : areas) {
            auto* control = controlOf(area);
            if (!control || !std::ranges::count(reached, control))
                found.push_back(described(area));
        }
        return found;
    }
    void everyClickReachedByKeys(QQuickItem* under, QQuickItem* from = nullptr, Qt::Key step = Qt::Key_Tab)
    {
        for (const auto& place : missed(under, from, step))
            ADD_FAILURE() << "only the mouse reaches " << place;
    }
    /// Every item that takes the focus as `step` goes round once from where the focus stands.
    std::vector<QQuickItem*> walk(Qt::Key step = Qt::Key_Tab)
    {
        std::vector<QQuickItem*> reached;
        std::set<QQuickItem*> seen;
        if (auto* now = scene.window().activeFocusItem()) {
            reached.push_back(now);
            seen.insert(now);
        }
        for (int i = 0; i < 500; ++i) {
            key(step);
            auto* now = scene.window().activeFocusItem();
            if (!now || !seen.insert(now).second)
                break;
            reached.push_back(now);
        }
        return reached;
    }
    /// Goes round the controls of `layer` once with `step` from where the focus stands, failing for each
    /// item outside the layer that the keys land on; the items reached, the last of them the one that came
    /// round to the start again (none when the walk did not come round).
    std::vector<QQuickItem*> round(QQuickItem* layer, Qt::Key step)
    {
        auto* start = scene.window().activeFocusItem();
        std::vector<QQuickItem*> reached;
        for (int i = 0; i < 100; ++i) {
            QTest::keyClick(&scene.window(), step, step == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            scene.settle();
            auto* now = scene.window().activeFocusItem();
            if (!within(now, layer)) {
                ADD_FAILURE() << "the keys left the layer for " << (now ? described(now) : std::string("nothing"));
                return {};
            }
            reached.push_back(now);
            if (now == start)
                return reached;
        }
        ADD_FAILURE() << "the keys did not come round to " << described(start);
        return {};
    }
    /// Tab from the last control of `layer` goes to its first, Shift+Tab from its first to its last, and
    /// neither way ever lands on an item behind the layer.
    void keysKeptInside(QQuickItem* layer)
    {
        ASSERT_TRUE(layer && layer->isVisible());
        layer->forceActiveFocus();
        key(Qt::Key_Tab);
        auto* first = scene.window().activeFocusItem();
        ASSERT_TRUE(first && first != layer && within(first, layer)) << "Tab did not reach the layer's first control";
        const auto forward = round(layer, Qt::Key_Tab);
        ASSERT_FALSE(forward.empty());
        const auto backward = round(layer, Qt::Key_Backtab);
        // Backwards goes the same way round: from the first control to the last one that Tab reached.
        ASSERT_EQ(backward.size(), forward.size());
        for (std::size_t i = 0; i + 1 < forward.size(); ++i)
            EXPECT_EQ(backward[i], forward[forward.size() - 2 - i]) << described(backward[i]);
    }

    /// Opens the menu that `button` holds with the keys, and checks every entry in it with the arrows.
    void everyEntryReachedByArrows(QQuickItem* button, QQuickItem* menu)
    {
        ASSERT_TRUE(button && menu);
        button->forceActiveFocus(Qt::TabFocusReason);
        key(Qt::Key_Return);
        ASSERT_TRUE(menu->isVisible()) << described(menu);
        // The arrows start from the entry that holds the keys: the first, unless the menu says otherwise.
        for (int i = 0; i < 10; ++i)
            key(Qt::Key_Up);
        everyClickReachedByKeys(menu, scene.window().activeFocusItem(), Qt::Key_Down);
        key(Qt::Key_Escape);
        EXPECT_FALSE(menu->isVisible());
        EXPECT_TRUE(button->hasActiveFocus()) << described(menu);
    }

    const Language::Binding bound{Language::pl};
    StandInConsole console{{.zespol = true}};
    ConsolePrompt prompt{[] {}};
    QQuickItem* root = nullptr;
};

} // namespace

TEST_F(TabWalk, TabAloneReachesEveryControlThatAClickReachesOnEveryScreen)
{
    window();
    ASSERT_TRUE(root);
    onEveryScreen([&] { everyClickReachedByKeys(root); });
    {
        SCOPED_TRACE("code parcel");
        showCodeParcelReport();
        everyClickReachedByKeys(root);
        everyEntryReachedByArrows(find(root, "powod"), find(root, "powody"));
    }
    {
        SCOPED_TRACE("name card");
        showNameCard();
        everyClickReachedByKeys(root);
    }
    {
        SCOPED_TRACE("account");
        showAccount();
        everyClickReachedByKeys(root);
        // The screen shown now, not one that its Loader has let go and not yet deleted.
        auto* screen = shownOfType(root, "RwKontaEkran");
        ASSERT_TRUE(screen);
        everyEntryReachedByArrows(find(screen, "wybierz"), find(screen, "urzadzenia"));
    }
    {
        SCOPED_TRACE("team menu");
        show(ReruvuEkran::zespol);
        auto* dots = find(root, "menuRzedu")->parentItem();
        auto* menu = find(root, "menu");
        everyEntryReachedByArrows(dots, menu);
        // And the roles of its submenu.
        dots->forceActiveFocus(Qt::TabFocusReason);
        key(Qt::Key_Return);
        key(Qt::Key_Left);
        auto* roles = find(root, "role");
        ASSERT_TRUE(roles->isVisible());
        everyClickReachedByKeys(roles, scene.window().activeFocusItem(), Qt::Key_Down);
        key(Qt::Key_Escape);
        key(Qt::Key_Escape);
        EXPECT_TRUE(dots->hasActiveFocus());
    }
    {
        SCOPED_TRACE("threshold popover");
        show(ReruvuEkran::naduzycia);
        auto* change = find(root, "zmien");
        ASSERT_TRUE(change);
        change->forceActiveFocus(Qt::TabFocusReason);
        key(Qt::Key_Space);
        auto* popover = shownOfType(scene.window().contentItem(), "RwDymek");
        ASSERT_TRUE(popover && popover->isVisible());
        everyClickReachedByKeys(popover, scene.window().activeFocusItem());
    }
    {
        SCOPED_TRACE("waiting sheet");
        auto* panel = ofType(root, "RwPanel");
        ASSERT_TRUE(panel);
        panel->setProperty("czekajace", true);
        scene.settle(600);
        auto* sheet = ofType(root, "RwCzekajace");
        ASSERT_TRUE(sheet);
        everyClickReachedByKeys(sheet, sheet);
        panel->setProperty("czekajace", false);
        scene.settle(600);
    }
    {
        SCOPED_TRACE("command card");
        showCard();
        auto* card = ofType(root, "RwKartaPolecenia");
        everyClickReachedByKeys(card, card);
        everyEntryReachedByArrows(find(card, "gotoweZdania"), find(card, "zdania"));
    }
}

TEST_F(TabWalk, TabAloneReachesEveryControlOfTheLockConnectionAndPrompt)
{
    window(false);
    ASSERT_TRUE(root);
    ASSERT_TRUE(ofType(root, "RwZamek"));
    {
        SCOPED_TRACE("lock");
        everyClickReachedByKeys(root);
    }
    {
        SCOPED_TRACE("connection");
        console.model().setPropozycja(
            ReruvuSerwer{*UrlText::parse(QStringLiteral("http://127.0.0.1:9")), QByteArray(32, '\x07')});
        scene.settle(600);
        auto* connection = ofType(root, "RwPolaczenie");
        ASSERT_TRUE(connection);
        everyClickReachedByKeys(connection, connection);
        console.model().setPropozycja(std::nullopt);
        scene.settle(600);
    }
    {
        SCOPED_TRACE("passphrase");
        Scope scope;
        std::optional<SecretBytes> answer;
        auto task = scope.spawn([](ConsolePrompt& prompt, std::optional<SecretBytes>& answer) -> Task<void> {
            answer = co_await prompt.ask(OperatorPrompt::Ask::newPassphrase, QStringLiteral("otworzyć Reruvu"));
        }(prompt, answer));
        scene.settle(600);
        auto* asking = ofType(root, "RwPytanie");
        ASSERT_TRUE(asking && prompt.shown());
        // The operator types at once: the first field has the keys as the prompt comes up.
        auto* typing = scene.window().activeFocusItem();
        ASSERT_TRUE(typing && typing->inherits("QQuickTextInput") && asking->isAncestorOf(typing));
        everyClickReachedByKeys(asking, typing);
    }
}

TEST_F(TabWalk, EveryDimmedLayerKeepsTheKeysInsideItselfWhileItIsUp)
{
    window();
    ASSERT_TRUE(root);
    show(ReruvuEkran::zespol);
    auto* panel = ofType(root, "RwPanel");
    ASSERT_TRUE(panel);
    Scope scope;
    std::optional<SecretBytes> answer;
    struct Case {
        const char* what;
        std::function<QQuickItem*()> up;
        std::function<void()> down;
    };
    const Case cases[] = {
        {"command card",
         [&] {
             showCard();
             return ofType(root, "RwKartaPolecenia");
         },
         [&] { console.model().setKarta(std::nullopt); }},
        {"command card's answer",
         [&] {
             Reruvu::KartaPolecenia karta;
             karta.rodzaj = "sprzatnij_teraz";
             karta.tytul = "Sprzątnij teraz";
             karta.wynik = RwPolecenie{.id = "p1", .stan = "czeka", .wygasa = UnixTime{1'800'000'000}};
             console.model().setKarta(karta);
             scene.settle(600);
             return ofType(root, "RwKartaPolecenia");
         },
         [&] { console.model().setKarta(std::nullopt); }},
        {"waiting sheet",
         [&] {
             panel->setProperty("czekajace", true);
             scene.settle(600);
             return ofType(root, "RwCzekajace");
         },
         [&] { panel->setProperty("czekajace", false); }},
        {"connection",
         [&] {
             console.model().setPropozycja(
                 ReruvuSerwer{*UrlText::parse(QStringLiteral("http://127.0.0.1:9")), QByteArray(32, '\x07')});
             scene.settle(600);
             return ofType(root, "RwPolaczenie");
         },
         [&] { console.model().setPropozycja(std::nullopt); }},
        {"passphrase",
         [&] {
             scope.spawn([](ConsolePrompt& prompt, std::optional<SecretBytes>& answer) -> Task<void> {
                 answer = co_await prompt.ask(OperatorPrompt::Ask::newPassphrase, QStringLiteral("otworzyć Reruvu"));
             }(prompt, answer));
             scene.settle(600);
             return ofType(root, "RwPytanie");
         },
         [&] { prompt.cancel(); }},
    };
    for (const auto& [what, up, down] : cases) {
        SCOPED_TRACE(what);
        const QPointer<QQuickItem> layer = up();
        keysKeptInside(layer);
        down();
        // The layer fades out before it goes.
        for (int i = 0; i < 40 && layer && layer->isVisible(); ++i)
            scene.settle(100);
        // Gone, it lets Tab walk the panel again.
        auto* side = ofType(root, "RwBok");
        side->forceActiveFocus();
        key(Qt::Key_Tab);
        auto* now = scene.window().activeFocusItem();
        EXPECT_TRUE(now && now != side && within(now, panel) && !(layer && within(now, layer)))
            << (now ? described(now) : std::string("nothing"));
    }
}

TEST_F(TabWalk, TheStatusPopoverIsWalkedByTab)
{
    console.open();
    auto* popover = load(R"(ReruvuOkienko { reruvu: konsola })");
    ASSERT_TRUE(popover);
    scene.settle(600);
    root = popover;
    everyClickReachedByKeys(popover);
}

TEST_F(TabWalk, AControlThatTabPassesByIsFound)
{
    // The walk is only worth its passing if it fails for one button that the keys cannot reach.
    window();
    ASSERT_TRUE(root);
    show(ReruvuEkran::zespol);
    auto* doors = find(root, "drzwi");
    ASSERT_TRUE(doors);
    EXPECT_TRUE(missed(root).empty());
    doors->setActiveFocusOnTab(false);
    const auto found = missed(root);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found.front().find("drzwi"), std::string::npos) << found.front();
}

TEST_F(TabWalk, ATeamRowsMenuOpensAndIsWalkedWithTheKeys)
{
    window();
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

TEST_F(TabWalk, TheThresholdEditorHandsTheKeysBackToChangeHoweverItCloses)
{
    window();
    ASSERT_TRUE(root);
    show(ReruvuEkran::naduzycia);
    auto* change = find(root, "zmien");
    ASSERT_TRUE(change);
    const auto open = [&] {
        change->forceActiveFocus(Qt::TabFocusReason);
        key(Qt::Key_Space);
        scene.settle();
        auto* typing = scene.window().activeFocusItem();
        EXPECT_TRUE(typing && typing->inherits("QQuickTextInput"));
        return typing;
    };
    open();
    key(Qt::Key_Escape); // from the field
    scene.settle();
    EXPECT_TRUE(change->hasActiveFocus());

    open();
    key(Qt::Key_Tab); // "Dalej"
    key(Qt::Key_Escape);
    scene.settle();
    EXPECT_TRUE(change->hasActiveFocus());

    auto* field = open();
    key(Qt::Key_Tab);
    auto* next = scene.window().activeFocusItem();
    ASSERT_TRUE(next && next != field);
    QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, QPoint(5, 5)); // beside the popover
    scene.settle();
    EXPECT_TRUE(change->hasActiveFocus());

    open();
    key(Qt::Key_Tab);
    key(Qt::Key_Return); // "Dalej" with the current value prepares the card, which takes the keys
    scene.settle(400);
    ASSERT_TRUE(console.model().karta());
    auto* now = scene.window().activeFocusItem();
    EXPECT_TRUE(now && within(now, ofType(root, "RwKartaPolecenia")));
}

TEST_F(TabWalk, EscapeClosesEitherPopoverOfTheAbuseScreenAndHandsTheKeysBack)
{
    window();
    ASSERT_TRUE(root);
    show(ReruvuEkran::naduzycia);
    for (const char* button : {"zmien", "zablokuj"}) {
        SCOPED_TRACE(button);
        auto* control = find(root, button);
        ASSERT_TRUE(control);
        control->forceActiveFocus(Qt::TabFocusReason);
        key(Qt::Key_Space);
        scene.settle();
        auto* popover = shownOfType(scene.window().contentItem(), "RwDymek");
        ASSERT_TRUE(popover && popover->isVisible());
        auto* typing = scene.window().activeFocusItem();
        ASSERT_TRUE(typing && typing->inherits("QQuickTextInput") && within(typing, popover));
        key(Qt::Key_Escape);
        scene.settle();
        EXPECT_FALSE(popover->isVisible());
        EXPECT_TRUE(control->hasActiveFocus());
    }
}

TEST_F(TabWalk, AMenuOrPopoverClosesWhenTabTakesTheKeysOut)
{
    window();
    ASSERT_TRUE(root);
    struct Case {
        const char* what;
        std::function<void()> go;
        const char* button;
        const char* menu;
    };
    const Case cases[] = {
        {"team", [&] { show(ReruvuEkran::zespol); }, nullptr, "menu"},
        {"reason", [&] { showCodeParcelReport(); }, "powod", "powody"},
        {"device", [&] { showAccount(); }, "wybierz", "urzadzenia"},
        {"threshold", [&] { show(ReruvuEkran::naduzycia); }, "zmien", nullptr},
    };
    for (const auto& [what, go, button, menu] : cases) {
        SCOPED_TRACE(what);
        go();
        auto* control = button ? find(root, button) : find(root, "menuRzedu")->parentItem();
        ASSERT_TRUE(control);
        control->forceActiveFocus(Qt::TabFocusReason);
        key(Qt::Key_Return);
        scene.settle();
        auto* shown = menu ? find(root, menu) : shownOfType(scene.window().contentItem(), "RwDymek");
        ASSERT_TRUE(shown && shown->isVisible());
        for (int i = 0; i < 3; ++i)
            key(Qt::Key_Tab);
        scene.settle();
        EXPECT_FALSE(shown->isVisible());
        auto* now = scene.window().activeFocusItem();
        EXPECT_TRUE(now && !within(now, shown));
    }
}

TEST_F(TabWalk, TheArrowsGiveAScreenReaderTheEntryTheyReachAndItCanBePressed)
{
    QAccessible::setActive(true);
    window();
    ASSERT_TRUE(root);
    show(ReruvuEkran::zespol);
    auto* dots = find(root, "menuRzedu")->parentItem();
    // Each row's button says whose it is.
    const auto name = QAccessible::queryAccessibleInterface(dots)->text(QAccessible::Name);
    EXPECT_TRUE(name.startsWith("Zmień rolę albo odwołaj klucz: ")) << name.toStdString();
    EXPECT_GT(name.size(), QString("Zmień rolę albo odwołaj klucz: ").size());

    dots->forceActiveFocus(Qt::TabFocusReason);
    key(Qt::Key_Return);
    key(Qt::Key_Down);
    auto* reached = scene.window().activeFocusItem();
    ASSERT_TRUE(reached);
    auto* entry = QAccessible::queryAccessibleInterface(reached);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->role(), QAccessible::MenuItem);
    EXPECT_EQ(entry->text(QAccessible::Name), "Odwołaj klucz");
    EXPECT_TRUE(entry->state().focused);
    EXPECT_TRUE(entry->state().selected);
    ASSERT_TRUE(entry->actionInterface());
    EXPECT_TRUE(entry->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    entry->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    scene.settle();
    ASSERT_TRUE(console.model().karta());
    EXPECT_EQ(console.model().karta()->rodzaj, "odwolaj_klucz");
}

TEST_F(TabWalk, TheScreenScrollsToTheControlWithTheKeysAndPagesWithTheKeysNothingTakes)
{
    scene.window().resize(1280, 480);
    console.open();
    root = load(R"(ReruvuWidok { width: 1280; height: 480; reruvu: konsola; pytanie: podpowiadacz })");
    ASSERT_TRUE(root);
    show(ReruvuEkran::zespol);
    auto* add = find(root, "dodaj");
    auto* scroll = ofType(root, "RwPanel");
    ASSERT_TRUE(add && scroll);
    QQuickItem* flick = nullptr;
    for (auto* item = add->parentItem(); item && !flick; item = item->parentItem())
        if (item->inherits("QQuickFlickable"))
            flick = item;
    ASSERT_TRUE(flick);
    const auto shownWhole = [&](QQuickItem* item) {
        const QRectF at = item->mapRectToItem(flick, item->boundingRect());
        return at.top() >= 0 && at.bottom() <= flick->height();
    };
    auto* doors = find(root, "drzwi");
    ASSERT_TRUE(doors);
    EXPECT_FALSE(shownWhole(doors)); // the doors are below the fold
    doors->forceActiveFocus(Qt::TabFocusReason);
    scene.settle();
    EXPECT_TRUE(shownWhole(doors));

    key(Qt::Key_Home);
    EXPECT_EQ(flick->property("contentY").toReal(), 0);
    key(Qt::Key_PageDown);
    EXPECT_GT(flick->property("contentY").toReal(), 0);
    key(Qt::Key_End);
    EXPECT_NEAR(flick->property("contentY").toReal(), flick->property("contentHeight").toReal() - flick->height(), 1);
}

TEST_F(TabWalk, TheReasonMenuOpensOnTheCurrentReasonAndTheArrowsChooseAnother)
{
    window();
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

/// Controls whose name is what a screen reader says for them, text and all.
bool named(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::ButtonMenu:
    case QAccessible::MenuItem:
    case QAccessible::PageTab:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
        return true;
    default:
        return false;
    }
}

// Every text read as a whole on the window with what is read again beneath it, and every control with a
// text beneath it that says its name again.
void readTwice(QAccessibleInterface* node, QStringList& found, int& wholes)
{
    if (!node)
        return;
    const auto name = node->text(QAccessible::Name);
    if (node->role() == QAccessible::StaticText) {
        ++wholes;
        QStringList again;
        namesUnder(node, again);
        if (!again.isEmpty())
            found << name + " ⟶ " + again.join(" | ");
        return;
    }
    if (named(node->role()) && !name.isEmpty()) {
        QStringList under;
        namesUnder(node, under);
        if (under.contains(name))
            found << name + " (its own name under it)";
    }
    for (int i = 0; i < node->childCount(); ++i)
        readTwice(node->child(i), found, wholes);
}

// Every name read out on the window, with the number of elements beneath it.
void everyName(QAccessibleInterface* node, std::vector<std::pair<QString, int>>& names)
{
    if (!node)
        return;
    names.emplace_back(node->text(QAccessible::Name), node->childCount());
    for (int i = 0; i < node->childCount(); ++i)
        everyName(node->child(i), names);
}

} // namespace

TEST_F(TabWalk, EveryTextOnEveryScreenIsReadOnce)
{
    QAccessible::setActive(true);
    window();
    ASSERT_TRUE(root);
    const auto readOnce = [&] {
        QStringList found;
        int wholes = 0;
        readTwice(QAccessible::queryAccessibleInterface(&scene.window()), found, wholes);
        EXPECT_GT(wholes, 10);
        EXPECT_TRUE(found.isEmpty()) << found.join("\n").toStdString();
    };
    onEveryScreen(readOnce);
    {
        SCOPED_TRACE("code parcel");
        showCodeParcelReport();
        readOnce();
    }
    {
        SCOPED_TRACE("team menu");
        show(ReruvuEkran::zespol);
        find(root, "menuRzedu")->parentItem()->forceActiveFocus(Qt::TabFocusReason);
        key(Qt::Key_Return);
        ASSERT_TRUE(find(root, "menu")->isVisible());
        readOnce();
        key(Qt::Key_Escape);
    }
    // An @name card that compares its spelling with a like name, letter by letter.
    SCOPED_TRACE("name card");
    showNameCard();
    readOnce();
    // Each spelling is one element; its letters and its "@" are not read out one by one.
    std::vector<std::pair<QString, int>> names;
    everyName(QAccessible::queryAccessibleInterface(&scene.window()), names);
    EXPECT_TRUE(std::ranges::count(names, std::pair<QString, int>{"@annanowak", 0}) == 1);
    EXPECT_GE(std::ranges::count(names, std::pair<QString, int>{"@anna.nowak", 0}), 2);
    for (const auto& [name, children] : names)
        EXPECT_FALSE(name == "@" || (name.size() == 1 && name.front().isLetter())) << name.toStdString();
    {
        SCOPED_TRACE("waiting sheet");
        auto* panel = ofType(root, "RwPanel");
        ASSERT_TRUE(panel);
        panel->setProperty("czekajace", true);
        scene.settle(600);
        ASSERT_TRUE(shownOfType(root, "RwCzekajace"));
        readOnce();
        panel->setProperty("czekajace", false);
        scene.settle(600);
    }
    {
        SCOPED_TRACE("command card");
        showCard();
        ASSERT_TRUE(shownOfType(root, "RwPodpisz"));
        readOnce();
    }
}

namespace {

/// Whether a text is a figure alone: digits with the marks that go between and after them.
bool figureAlone(const QString& text)
{
    static const QRegularExpression figure(QStringLiteral("^[-+\u2212]?[0-9][0-9\\s\u00a0\u202f.,:%/]*$"));
    return figure.match(text).hasMatch();
}

/// Every shown text under `item` that is a figure alone, or a cell of a list row, in another face than
/// `figures`; a text in the typewriter face (a key's digest, a route, an address) lines up already.
void figuresInOtherFaces(QQuickItem* item, const QString& figures, QStringList& found, bool cell = false)
{
    if (!item->isVisible())
        return;
    if (item->inherits("QQuickText")) {
        const QString text = item->property("text").toString();
        const QString family = item->property("font").value<QFont>().family();
        const bool typewriter = family == look::monoFamily;
        if (family != figures && !typewriter && ((cell && !text.isEmpty()) || figureAlone(text)))
            found << text + " (" + family + ")";
    }
    const bool row = QLatin1String(item->metaObject()->className()).startsWith(QLatin1String("RwWiersz_QML"));
    for (auto* child : item->childItems()) {
        if (row && child->inherits("QQuickRow")) {
            for (auto* each : child->childItems())
                figuresInOtherFaces(each, figures, found, true);
        } else {
            figuresInOtherFaces(child, figures, found);
        }
    }
}

/// The screen shown under `item`.
QQuickItem* shownScreen(QQuickItem* item)
{
    static const QRegularExpression screen(QStringLiteral("^Rw[A-Za-z]+Ekran_QML"));
    for (auto* child : item->childItems()) {
        if (!child->isVisible())
            continue;
        if (screen.match(QLatin1String(child->metaObject()->className())).hasMatch())
            return child;
        if (auto* found = shownScreen(child))
            return found;
    }
    return nullptr;
}

} // namespace

TEST_F(TabWalk, FiguresOnEveryScreenTakeTheFaceWhoseDigitsLineUp)
{
    window();
    ASSERT_TRUE(root);
    const QString figures = RwLook::krojCyfr();
    // On the screen shown, apart from the window's own sidebar and header.
    const auto inFiguresFace = [&] {
        QStringList found;
        auto* shown = shownScreen(root);
        ASSERT_TRUE(shown);
        figuresInOtherFaces(shown, figures, found);
        EXPECT_TRUE(found.isEmpty()) << found.join("\n").toStdString();
    };
    onEveryScreen(inFiguresFace);
    {
        SCOPED_TRACE("name card");
        showNameCard();
        inFiguresFace();
    }
    // Figures among words, which a text of figures alone does not tell: each place by its name.
    const std::tuple<const char*, std::function<void()>, const char*> places[] = {
        {"an entry's value", [&] { show(ReruvuEkran::nazwy); }, "prawo"},
        {"account title", [&] { showAccount(); }, "tytulKonta"},
        {"account amounts", [&] { showAccount(); }, "kwota"},
        {"report figures", [&] { showCodeParcelReport(QStringLiteral("g_24833")); }, "liczba"},
        {"capacity", [&] { show(ReruvuEkran::naduzycia); }, "pojemnosc"},
        {"storage", [&] { show(ReruvuEkran::teraz); }, "wartosc"},
    };
    for (const auto& [what, go, name] : places) {
        SCOPED_TRACE(what);
        go();
        std::vector<QQuickItem*> shown;
        const std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
            if (!item->isVisible())
                return;
            if (item->objectName() == QLatin1String(name) && item->inherits("QQuickText"))
                shown.push_back(item);
            for (auto* child : item->childItems())
                collect(child);
        };
        collect(root);
        ASSERT_FALSE(shown.empty());
        for (auto* text : shown)
            EXPECT_EQ(text->property("font").value<QFont>().family().toStdString(), figures.toStdString())
                << text->property("text").toString().toStdString();
    }
}

TEST_F(TabWalk, TheRingOfAScreensOwnControlsStandsOut)
{
    window();
    ASSERT_TRUE(root);
    const std::tuple<const char*, std::function<void()>, std::function<QQuickItem*()>> cases[] = {
        {"Zmień", [&] { show(ReruvuEkran::naduzycia); }, [&] { return find(root, "zmien"); }},
        {"…", [&] { show(ReruvuEkran::zespol); }, [&] { return find(root, "menuRzedu")->parentItem(); }},
        {"reason", [&] { showCodeParcelReport(); }, [&] { return find(root, "powod"); }},
    };
    for (const auto& [what, go, control] : cases) {
        SCOPED_TRACE(what);
        go();
        auto* shown = control();
        ASSERT_TRUE(shown);
        ASSERT_FALSE(shown->hasActiveFocus());
        EXPECT_GE(test::focusContrast(scene, shown), 3.0);
    }
}

TEST_F(TabWalk, AChildAbuseReportsReasonMenuIsDisabledAndReadOnce)
{
    QAccessible::setActive(true);
    window();
    ASSERT_TRUE(root);
    showCodeParcelReport(QStringLiteral("g_24844"));
    auto* label = find(root, "powod");
    auto* menu = find(root, "powody");
    ASSERT_TRUE(label && menu);
    EXPECT_FALSE(label->isEnabled());
    const auto reached = walk();
    EXPECT_FALSE(std::ranges::count(reached, label)); // Tab passes it by
    label->forceActiveFocus(Qt::TabFocusReason);
    key(Qt::Key_Return);
    EXPECT_FALSE(menu->isVisible());
    // Neither the closed menu nor anything measured for it is read out.
    QStringList reasons;
    const std::function<void(QQuickItem*)> entries = [&](QQuickItem* item) {
        for (auto* child : item->childItems()) {
            if (const auto tekst = child->property("tekst"); tekst.isValid())
                reasons << tekst.toString();
            entries(child);
        }
    };
    entries(menu);
    ASSERT_EQ(reasons.size(), 4);
    std::vector<std::pair<QString, int>> names;
    everyName(QAccessible::queryAccessibleInterface(&scene.window()), names);
    for (const auto& [name, children] : names)
        EXPECT_FALSE(reasons.contains(name)) << name.toStdString();
}
