/*
 * Loads small QML snippets of the console's form pieces into a test window, then measures the
 * items or sends clicks and keys and reads the outcome. Outcomes come back in two ways: through
 * counters that a snippet declares and its own signal handlers raise, and, for the command card,
 * through the console model the card is bound to. The card tests therefore put the model into the
 * root context and give it a card before they load the QML.
 */
#include "base/Language.h"
#include "kit/console/Reruvu.h"

#include "tests/app/console/ConsoleModel.h"
#include "tests/app/console/window/screen/ConsoleViews.h"

#include <QQmlContext>

#include <functional>

using namespace plivok;

namespace {

// Look's form pieces and the window's card and sheet.
struct Views : test::ConsoleViews {
    // The snippets below carry no import lines of their own, so the base gets both modules once,
    // here.
    Views() : ConsoleViews(QStringLiteral("import Plivok.Console.Look\nimport Plivok.Console.Window\n")) {}
};

} // namespace

// With no `szer` a field takes the 300 of its Column; `szer: 120` wins over that width. The
// monospaced field is there for its height alone, as another font could easily change it.
TEST_F(Views, FieldsAreOneHeightAndTakeTheWidthTheyAreGiven)
{
    auto* root = load(R"(Column {
        width: 300
        RwPole { objectName: "full"; podpowiedz: "Szukaj" }
        RwPole { objectName: "fixed"; szer: 120 }
        RwPole { objectName: "mono"; mono: true; text: "Vr3n8QpZ0aLk" }
    })");
    ASSERT_TRUE(root);
    EXPECT_EQ(find(root, "full")->width(), 300);
    EXPECT_EQ(find(root, "fixed")->width(), 120);
    for (const auto* name : {"full", "fixed", "mono"})
        EXPECT_EQ(find(root, name)->height(), 36) << name;
}

TEST_F(Views, EnterInAFieldRunsItsActionOnceAndTypingNone)
{
    auto* field = load(R"(RwPole { width: 200; property int entered: 0; onAccepted: entered++ })");
    ASSERT_TRUE(field);
    // The typing goes to an inner item, which the field hands out as its `input` property, so the
    // focus is put there and not on the field.
    auto* input = field->property("input").value<QQuickItem*>();
    input->forceActiveFocus();
    for (const char letter : {'a', 'b', 'c'})
        QTest::keyClick(&scene.window(), letter);
    scene.settle();
    EXPECT_EQ(field->property("text").toString(), "abc");
    // This zero has to be read before Return is pressed: together with the one after it, it tells
    // an action run by Return from one run by a letter.
    EXPECT_EQ(field->property("entered").toInt(), 0);
    key(Qt::Key_Return);
    EXPECT_EQ(field->property("entered").toInt(), 1);
}

TEST_F(Views, AnEntryTakesAClickAnywhereInItsRectangle)
{
    auto* entry =
        load(R"(RwPozycja { width: 240; tytul: "@sklep"; prawo: "3"; property int clicks: 0; onAkcja: clicks++ })");
    ASSERT_TRUE(entry);
    click(entry, {entry->width() - 2, 2});                   // the padding's corner
    click(entry, {entry->width() / 2, entry->height() / 2}); // between the title and the value
    EXPECT_EQ(entry->property("clicks").toInt(), 2);
}

TEST_F(Views, AnEntrysLongTitleIsCutShortOfItsValue)
{
    auto* entry = load(R"(RwPozycja {
        width: 200; tytul: "@sklep-z-bardzo-dluga-nazwa-ktora-sie-nie-miesci"; prawo: "128" })");
    ASSERT_TRUE(entry);
    auto* title = find(entry, "tytul");
    auto* value = find(entry, "prawo");
    ASSERT_TRUE(title && value);
    EXPECT_TRUE(title->property("truncated").toBool());
    EXPECT_EQ(title->property("lineCount").toInt(), 1);
    // Both edges are mapped into the entry's coordinates, as only there can they be subtracted
    // from each other.
    const auto titleEnd = title->mapToItem(entry, QPointF(title->width(), 0)).x();
    const auto valueStart = value->mapToItem(entry, QPointF(0, 0)).x();
    // 10 after the texts, at least 6 of free space, 10 before the value; 10 of padding at the right end.
    EXPECT_GE(valueStart - titleEnd, 26 - 0.5);
    // The value is pinned to the right: its end stands at 190 of the 200, however long the title
    // is.
    EXPECT_NEAR(valueStart + value->width(), 200 - 10, 0.5);
}

TEST_F(Views, ACommandRowGrowsWithItsEffectAndKeepsItsButtonCentred)
{
    auto* root = load(R"(Column {
        width: 360
        RwPolecenieWiersz { objectName: "short"; width: 360; tytul: "Zostaw"; opis: "Krótko."
            RwPrzycisk { objectName: "shortButton"; text: "Zostaw" } }
        RwPolecenieWiersz { objectName: "long"; width: 360; tytul: "Usuń"
            opis: "Nazwa wraca do puli po 30 dniach. Właściciel dostaje wiadomość, zgłaszający kwit z decyzją, a wszystko trafia do dziennika."
            RwPrzycisk { objectName: "longButton"; text: "Usuń" } }
    })");
    ASSERT_TRUE(root);
    auto* shortRow = find(root, "short");
    auto* longRow = find(root, "long");
    // Both rows are 360 wide, so the extra height can only come from the texts; the margin of 20
    // asks for more than a rounding difference.
    EXPECT_GT(longRow->height(), shortRow->height() + 20);
    for (const auto& [row, button] :
         {std::pair{shortRow, find(root, "shortButton")}, std::pair{longRow, find(root, "longButton")}}) {
        const auto middle = button->mapToItem(row, QPointF(0, button->height() / 2)).y();
        EXPECT_NEAR(middle, row->height() / 2, 1);
    }
}

TEST_F(Views, TheCardsKeysCancelTheFormAndCloseTheResult)
{
    Language::Binding polish{Language::pl};
    test::ConsoleModel console;
    // The name must be in the root context before the load, because the snippet's `reruvu:
    // konsola` is looked up there.
    scene.engine().rootContext()->setContextProperty(QStringLiteral("konsola"), console.model.get());
    Reruvu::KartaPolecenia karta;
    karta.rodzaj = "zablokuj_nadawce";
    karta.tytul = "Zablokuj nadawcę";
    karta.powod = "ab";
    console.model->setKarta(karta);
    auto* card = load(R"(RwKartaPolecenia { reruvu: konsola })");
    ASSERT_TRUE(card);
    key(Qt::Key_Return); // the reason is too short to sign: Return does nothing
    ASSERT_TRUE(console.model->karta());
    key(Qt::Key_Escape);
    EXPECT_FALSE(console.model->karta());

    karta.wynik = RwPolecenie{.id = "p1", .stan = "wykonane"};
    // Escape has emptied the model, so the card is set again, now with a result; the QML item
    // loaded above stays the same one.
    console.model->setKarta(karta);
    card->forceActiveFocus();
    // A Return still held from the button that opened the card, its presses repeated, closes nothing.
    QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
    // The event is built by hand for its last argument, which marks it as an automatic repeat. It
    // goes straight to the window, and the card has to survive it, while the plain Return at the
    // end of the test closes the card.
    QCoreApplication::sendEvent(&scene.window(), &held);
    scene.settle();
    ASSERT_TRUE(console.model->karta());
    key(Qt::Key_Escape); // a result has no cancel
    ASSERT_TRUE(console.model->karta());
    key(Qt::Key_Return); // "Gotowe"
    EXPECT_FALSE(console.model->karta());
}

TEST_F(Views, AReadySentenceReplacesTheWholeReceipt)
{
    test::ConsoleModel console;
    scene.engine().rootContext()->setContextProperty(QStringLiteral("konsola"), console.model.get());
    Reruvu::KartaPolecenia karta;
    karta.rodzaj = "zamknij_zgloszenie";
    // Text is already in the receipt, so a sentence that was added to it, not put in its place,
    // would fail the exact comparison at the end.
    karta.naKwit = "Coś napisanego wcześniej";
    karta.zdania = {"Utrzymujemy decyzję.", "Zmieniamy decyzję."};
    console.model->setKarta(karta);
    auto* card = load(R"(RwKartaPolecenia { reruvu: konsola })");
    ASSERT_TRUE(card);
    auto* open = find(card, "gotoweZdania");
    click(open, {open->width() / 2, open->height() / 2});
    auto* list = find(card, "zdania");
    ASSERT_TRUE(list && list->isVisible());
    QQuickItem* second = nullptr;
    // The menu's entries are told apart by their `modelData`, so the item tree is searched for the
    // sentence itself. The lambda is held in a std::function so that it can call itself.
    const std::function<void(QQuickItem*)> look = [&](QQuickItem* item) {
        for (auto* entry : item->childItems()) {
            if (entry->property("modelData").toString() == "Zmieniamy decyzję.")
                second = entry;
            look(entry);
        }
    };
    look(list);
    ASSERT_TRUE(second);
    click(second, {second->width() / 2, second->height() / 2});
    EXPECT_EQ(console.model->karta()->naKwit, "Zmieniamy decyzję.");
    EXPECT_FALSE(list->isVisible()); // the menu closes
}

TEST_F(Views, EscapeClosesTheSheet)
{
    // The sheet only asks to be closed; the counter stands in for the owner that would take it
    // away.
    auto* sheet = load(R"(RwCzekajace { property int closed: 0; onZamknij: closed++ })");
    ASSERT_TRUE(sheet);
    key(Qt::Key_Escape);
    EXPECT_EQ(sheet->property("closed").toInt(), 1);
}

TEST_F(Views, APopoverAsksToCloseOnAClickOutsideItsCardOnly)
{
    auto* root = load(R"(Item {
        id: root
        width: 400
        height: 300
        property int closes: 0
        Item { id: anchor; x: 20; y: 20; width: 60; height: 30 }
        RwDymek {
            kotwica: anchor
            otwarte: true
            onZamknij: root.closes++
            Item { objectName: "inside"; width: 100; height: 40 }
        }
    })");
    ASSERT_TRUE(root);
    scene.settle();
    // The card lies over the whole window, under its control.
    const std::function<QQuickItem*(QQuickItem*)> shown = [&](QQuickItem* item) -> QQuickItem* {
        if (item->objectName() == u"inside")
            return item;
        for (auto* child : item->childItems())
            if (auto* found = shown(child))
                return found;
        return nullptr;
    };
    // The search starts at the window's content item, as the open card is not laid out inside
    // `root`.
    auto* inside = shown(scene.window().contentItem());
    ASSERT_TRUE(inside);
    // The anchor ends at 20 + 30 = 50, so a greater y means that the card hangs below it and does
    // not cover it.
    EXPECT_GT(inside->mapToScene({0, 0}).y(), 50);
    click(inside, {inside->width() / 2, inside->height() / 2});
    EXPECT_EQ(root->property("closes").toInt(), 0);
    // The point is still inside the 400 by 300 root but away from the card near the anchor, so
    // exactly one request to close is due.
    click(root, {380, 280});
    EXPECT_EQ(root->property("closes").toInt(), 1);
}
