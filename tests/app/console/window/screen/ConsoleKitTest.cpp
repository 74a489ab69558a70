/*
 * Checks the console's shared controls one by one: what they ask for on clicks and keys, how they
 * are laid out, which font and palette they take, and what a screen reader finds in them. Most
 * tests load a QML snippet, act on it through the window and read properties back. Controls that
 * only ask for a change are loaded through a recorder that collects their requests in order, so a
 * test can compare the whole sequence at once. Several tests walk the item or accessibility tree
 * themselves and also check that the walk found something, since an empty walk would otherwise
 * pass.
 */
#include "app/console/look/RwLook.h"
#include "tests/app/console/window/screen/ConsoleViews.h"

#include <QAccessible>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace plivok;

namespace {

// Snippets that need a module beyond the base's own imports, such as the window's or the
// statistics', put the import line in front of their QML.
struct Kit : test::ConsoleViews {
    /// A control whose `signal` is recorded, each key or id it asks for in turn, in its property `asked`.
    QQuickItem* recording(const QString& type, const QString& signal, const QString& fields)
    {
        // For "RwBeben" and "Wybierz" this writes `RwBeben { … property var asked: [] onWybierz:
        // function (key) { … } }`. The line break after the fields lets them end without a
        // semicolon. The handler assigns a new array each time, because changing the old one in
        // place would not count as a change of the property.
        return load(type + " { " + fields + "\n property var asked: []\n on" + signal
                    + ": function (key) { asked = asked.concat([key]) } }");
    }
    // Joins the requests in the order they came, so "24h,7d" means 24h was asked for first; an
    // empty string means nothing was asked.
    static QString asked(QQuickItem* item) { return item->property("asked").toStringList().join(u','); }
};

TEST_F(Kit, TheDrumStepsWithinItsPeriodsAndNeverChangesItsOwnChoice)
{
    auto* drum = recording("RwBeben", "Wybierz", R"(wybrany: "")");
    ASSERT_TRUE(drum);
    drum->forceActiveFocus();
    key(Qt::Key_Left); // an unknown period shows the first, and there is nothing before it
    key(Qt::Key_Right);
    EXPECT_EQ(asked(drum), "24h");
    // The handler only records, so the choice stays as it was set. A drum that changed it itself
    // would be out of step with a caller that refuses the request.
    EXPECT_EQ(drum->property("wybrany").toString(), ""); // the caller hands the choice back

    // The record only grows, so it is emptied before the second half, which starts from the last
    // period.
    drum->setProperty("asked", QStringList{});
    drum->setProperty("wybrany", "12m");
    key(Qt::Key_Right); // the last period has nothing after it
    key(Qt::Key_Left);
    EXPECT_EQ(asked(drum), "30d");
}

TEST_F(Kit, AClickOnADrumLabelAsksForItsPeriodEvenWhenItIsChosen)
{
    auto* drum = recording("RwBeben", "Wybierz", R"(wybrany: "24h")");
    ASSERT_TRUE(drum);
    // The chosen label sits in the middle, its neighbours 64 to either side.
    const QPointF middle{drum->width() / 2, drum->height() / 2};
    // Nothing hands the choice back, so 24h stays in the middle through all three clicks. That is
    // why the two sides give 7d and 1h, counted from 24h each time and not from the label clicked
    // before.
    click(drum, middle);
    click(drum, middle + QPointF(64, 0));
    click(drum, middle - QPointF(64, 0));
    EXPECT_EQ(asked(drum), "24h,7d,1h");
}

TEST_F(Kit, AClickGivesTheDrumTheKeysAndAScreenReaderHearsItsChoice)
{
    // The switch is global to the process, not to this scene, so it stays on for tests that run
    // later.
    QAccessible::setActive(true);
    auto* drum = recording("RwBeben", "Wybierz", R"(wybrany: "7d")");
    ASSERT_TRUE(drum);
    click(drum, {drum->width() / 2, drum->height() / 2});
    EXPECT_TRUE(drum->hasActiveFocus());
    key(Qt::Key_Right); // the arrows work straight after the click
    // The click on the middle label is itself a request for 7d, hence two entries for one click
    // and one arrow.
    EXPECT_EQ(asked(drum), "7d,30d");

    auto* reader = QAccessible::queryAccessibleInterface(drum);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->role(), QAccessible::Slider);
    // The desktop's bridge passes on only numbers as values: the chosen label is in the name.
    EXPECT_EQ(reader->text(QAccessible::Name), "Zakres czasu: 7 dni");
    ASSERT_TRUE(reader->valueInterface());
    EXPECT_EQ(reader->valueInterface()->currentValue().toString(), "7 dni");
    EXPECT_EQ(reader->childCount(), 0); // its labels are not read out one by one
}

TEST_F(Kit, ASwitchAsksForTheClickedSegmentAnywhereInIt)
{
    auto* bar = recording("RwPrzelacznik", "Wybierz", R"(
        pozycje: [{id: "otwarte", tytul: "Otwarte", ile: 1234}, {id: "zamkniete", tytul: "Zamknięte"}]
        wybrana: "otwarte")");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->height(), 30);
    auto* open = find(bar, "segment-otwarte");
    auto* closed = find(bar, "segment-zamkniete");
    ASSERT_TRUE(open && closed);
    // The segments are 26 high in a bar of 30, so the corner clicks below are taken from each
    // segment's own size and not from the bar's.
    EXPECT_EQ(open->height(), 26);
    click(open, {1, 1});                                        // a corner of the chosen one
    click(closed, {closed->width() - 1, closed->height() - 1}); // and of the other
    EXPECT_EQ(asked(bar), "otwarte,zamkniete");
}

TEST_F(Kit, AButtonDimsWhilePressedAndADisabledOneTakesNoClick)
{
    auto* row = load(R"(Row {
        RwPrzycisk { objectName: "on"; text: "Podpisz"; property int clicks: 0; onClicked: clicks++ }
        RwPrzycisk { objectName: "off"; text: "Podpisz"; enabled: false; property int clicks: 0; onClicked: clicks++ }
    })");
    ASSERT_TRUE(row);
    auto* on = find(row, "on");
    auto* off = find(row, "off");
    EXPECT_EQ(on->height(), 36);
    // The dimming of a disabled button is there from the start, so it is compared exactly, unlike
    // the pressed look, which is given time and a tolerance.
    EXPECT_DOUBLE_EQ(off->opacity(), 0.4);
    click(off, {off->width() / 2, off->height() / 2});
    EXPECT_EQ(off->property("clicks").toInt(), 0);

    // QTest wants window coordinates in whole pixels, so the centre is mapped to the scene and
    // rounded.
    const QPoint centre = on->mapToScene(QPointF(on->width() / 2, on->height() / 2)).toPoint();
    QTest::mousePress(&scene.window(), Qt::LeftButton, {}, centre);
    // The button is held down while the scene settles for longer, so that the dimming and
    // shrinking can reach their end values before they are measured.
    scene.settle(600);
    EXPECT_NEAR(on->opacity(), 0.75, 0.01);
    EXPECT_NEAR(on->scale(), 0.98, 0.002);
    // The release at the same point completes the click. The count is read only after it, so a
    // press alone is not what is being counted.
    QTest::mouseRelease(&scene.window(), Qt::LeftButton, {}, centre);
    scene.settle(600);
    EXPECT_EQ(on->property("clicks").toInt(), 1);
    EXPECT_NEAR(on->opacity(), 1, 0.01);
}

TEST_F(Kit, ButtonsIconsAndSidebarRowsTakeReturnEnterAndSpace)
{
    const char* controls[] = {
        "RwPrzycisk { text: \"Podpisz\"; property int clicks: 0; onClicked: clicks++ }",
        "RwIkona { symbol: \"lock\"; tip: \"Zamknij\"; property int clicks: 0; onClicked: clicks++ }",
        "RwBokWiersz { width: 200; wiersz: ({tytul: \"Konta\"}); property int clicks: 0; onClicked: clicks++ }",
    };
    for (const auto* qml : controls) {
        SCOPED_TRACE(qml);
        auto* control = load(QStringLiteral("import Plivok.Console.Window\n") + QString::fromUtf8(qml));
        ASSERT_TRUE(control);
        control->forceActiveFocus();
        for (const auto which : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
            key(which);
        // One click for each of the three keys; a total of 3 also rules out a key that acts both
        // when pressed and when released.
        EXPECT_EQ(control->property("clicks").toInt(), 3);
    }
}

TEST_F(Kit, TheFocusRingStandsOutFromWhatItIsDrawnOn)
{
    // Each control on the surface it stands on in the console, the chosen sidebar row among them, the item
    // named "c" taking the keys; in both palettes. A menu entry is lit as it takes them, which alone hardly
    // shows on the menu's paper.
    const char* controls[] = {
        "RwPrzycisk { objectName: \"c\"; rw: p; text: \"Podpisz\" }",
        "RwPrzycisk { objectName: \"c\"; rw: p; rodzaj: \"cichy\"; text: \"Anuluj\" }",
        "RwIkona { objectName: \"c\"; rw: p; symbol: \"lock\" }",
        "RwBokWiersz { objectName: \"c\"; rw: p; width: 200; wiersz: ({tytul: \"Konta\", wybrany: true}) }",
        "RwBokWiersz { objectName: \"c\"; rw: p; width: 200; wiersz: ({tytul: \"Konta\"}) }",
        "RwBeben { objectName: \"c\"; rw: p; wybrany: \"24h\" }",
        "RwPrzelacznik { rw: p; pozycje: [{id: \"c\", tytul: \"Otwarte\"}, {id: \"z\", tytul: \"Nowe\"}]; wybrana: \"z\" }",
        "RwPrzelacznik { rw: p; pozycje: [{id: \"c\", tytul: \"Otwarte\"}]; wybrana: \"c\" }",
        "RwMenu { rw: p; width: 190; RwMenuPozycja { objectName: \"c\"; rw: p; tekst: \"Odwołaj klucz\" } }",
    };
    // Two palettes and nine controls make 18 cases, and the trace names both, as the measured
    // contrast alone would not tell which one failed.
    for (const auto* palette : {"Rw.jasne", "Rw.ciemne"}) {
        for (const auto* qml : controls) {
            SCOPED_TRACE(std::string(palette) + " " + qml);
            // The snippet moves its only child to 40, 30 once it is complete, which leaves the
            // surface's colour showing around the control for the ring to be compared with.
            auto* surface =
                load(QStringLiteral("import Plivok.Console.Window\nRectangle { property RwPaleta p: ")
                     + QString::fromLatin1(palette) + "; width: 300; height: 100; color: p.papier2\n"
                     + QString::fromUtf8(qml) + "\n Component.onCompleted: children[0].x = 40, children[0].y = 30 }");
            ASSERT_TRUE(surface);
            auto* control = find(surface, "c");
            // A switch does not take the keys as a whole: its segments do, and they are named
            // "segment-" and their id, so id "c" is found on the second try.
            if (!control)
                control = find(surface, "segment-c");
            ASSERT_TRUE(control);
            EXPECT_GE(test::focusContrast(scene, control), 3.0);
        }
    }
}

TEST_F(Kit, AKeyHeldDownOnAControlActsOnce)
{
    const char* controls[] = {
        "RwPrzycisk { text: \"Podpisz\"; property int clicks: 0; onClicked: clicks++ }",
        "RwIkona { symbol: \"lock\"; tip: \"Zamknij\"; property int clicks: 0; onClicked: clicks++ }",
        "RwBokWiersz { width: 200; wiersz: ({tytul: \"Konta\"}); property int clicks: 0; onClicked: clicks++ }",
        "RwPozycja { width: 200; tytul: \"Konta\"; property int clicks: 0; onAkcja: clicks++ }",
        "RwPrzelacznik { pozycje: [{id: \"a\", tytul: \"Otwarte\"}]; property int clicks: 0; onWybierz: clicks++ }",
    };
    for (const auto* qml : controls) {
        SCOPED_TRACE(qml);
        auto* control = load(QStringLiteral("import Plivok.Console.Window\n") + QString::fromUtf8(qml));
        ASSERT_TRUE(control);
        // Only the switch has such a segment; for the other controls the lookup gives null and the
        // control itself takes the focus.
        auto* keys = find(control, "segment-a");
        (keys ? keys : control)->forceActiveFocus();
        for (const auto which : {Qt::Key_Space, Qt::Key_Return})
            test::holdKey(scene, which);
        // Two keys are held, one after the other, so two actions are right. A control that
        // answered repeated presses would count more.
        EXPECT_EQ(control->property("clicks").toInt(), 2);
    }
}

TEST_F(Kit, CountersAndFiguresTakeTheFaceWhoseDigitsLineUp)
{
    // Each piece with the text of the figures it shows, and each such text in the figures face.
    const std::pair<const char*, const char*> cases[] = {
        {R"(RwBeben { wybrany: "24h" })", "7 dni"},
        {R"(RwDrobny { tekst: "Ostatnio 12:40" })", "Ostatnio 12:40"},
        {R"(RwPudelko { width: 300; wiersze: [["Paczki", "1 204"]] })", "1 204"},
        {R"(RwPaczkaKarta { p: ({waga: 3200000, rzeczy: 3, droga: "own", wiek: 40}) })", "40 s"},
        {R"(RwPaczkaKarta { p: ({waga: 3200000, rzeczy: 3, droga: "own", wiek: 40}); stopka: "12:05" })", "12:05"},
        {R"(RwWiersz { width: 300; RwText { text: "1 204" } })", "1 204"},
        {R"(RwTalia { liczba: "1 204"; podpis: "paczek"; stopka: "śr. 11 min"; ile: 1204 })", "1 204"},
        {R"(RwTalia { liczba: "1 204"; podpis: "paczek"; stopka: "śr. 11 min"; ile: 1204 })", "śr. 11 min"},
        {R"(RwStol { width: 900; height: 300; t: ({ileWgrywa: "17"}) })", "17"},
    };
    const QString figures = RwLook::krojCyfr();
    for (const auto& [qml, shown] : cases) {
        SCOPED_TRACE(qml);
        auto* piece = load(QStringLiteral("import Plivok.Console.Statistics\n") + QString::fromUtf8(qml));
        ASSERT_TRUE(piece);
        // Counts the matching texts. Without it a case whose figure is missing or formatted
        // differently would pass with no font compared at all.
        int found = 0;
        const std::function<void(QQuickItem*)> check = [&](QQuickItem* item) {
            // The match is on the whole text, so labels beside the figure may keep another font.
            // `inherits` also accepts types built on the plain text item.
            if (item->inherits("QQuickText") && item->property("text").toString() == QString::fromUtf8(shown)) {
                ++found;
                // The names are compared as standard strings so that a failure prints them
                // readably.
                EXPECT_EQ(item->property("font").value<QFont>().family().toStdString(), figures.toStdString());
            }
            for (auto* child : item->childItems())
                check(child);
        };
        check(piece);
        EXPECT_GT(found, 0) << shown;
    }
}

TEST_F(Kit, AScreenWaitingForItsRecordTurnsItsSpinnerInItsOwnPalette)
{
    const char* screens[] = {"RwNazwyEkran", "RwZgloszeniaEkran", "RwNaduzyciaEkran", "RwZespolEkran",
                             "RwTerazEkran", "RwRuchEkran",       "RwMaszynaEkran"};
    for (const auto* type : screens) {
        SCOPED_TRACE(type);
        // The screen gets a width and a palette but no model, so there is no record for it to show
        // and it keeps waiting.
        auto* screen = load(QStringLiteral("import Plivok.Console.Moderation\nimport Plivok.Console.Statistics\n")
                            + QString::fromLatin1(type) + " { width: 900; rw: Rw.ciemne }");
        ASSERT_TRUE(screen);
        QQuickItem* spinner = nullptr;
        const std::function<void(QQuickItem*)> look = [&](QQuickItem* item) {
            for (auto* child : item->childItems()) {
                // The class name of a type written in QML has "_QML" and a changing number after
                // its name, so only its beginning is compared. The first match is kept while the
                // walk goes on.
                if (!spinner
                    && QLatin1String(child->metaObject()->className()).startsWith(QLatin1String("RwCzeka_QML")))
                    spinner = child;
                look(child);
            }
        };
        look(screen);
        ASSERT_TRUE(spinner && spinner->isVisible());
        // Compares the palette objects themselves, not their colours: the spinner must hold the
        // very one its screen was given.
        EXPECT_EQ(spinner->property("rw").value<QObject*>(), screen->property("rw").value<QObject*>());
    }
}

TEST_F(Kit, AGaugeTakesEightOfItsColumnAndItsTickStandsAcrossIt)
{
    auto* column = load(R"(Column {
        RwMiarka { objectName: "gauge"; width: 200; ile: 30; zIle: 100; prog: 50 }
        Item { objectName: "below"; width: 1; height: 1 }
    })");
    ASSERT_TRUE(column);
    auto* gauge = find(column, "gauge");
    auto* tick = find(gauge, "prog");
    ASSERT_TRUE(tick);
    // The Column has no spacing, so the y of the item below is the height the gauge takes. The
    // tick sticks out of the gauge without adding to it.
    EXPECT_EQ(find(column, "below")->y(), 8);
    // 2 wide and 16 high, centred on the threshold halfway along, 4 over each edge.
    EXPECT_EQ(tick->mapRectToItem(gauge, QRectF(0, 0, tick->width(), tick->height())), QRectF(99, -4, 2, 16));
}

TEST_F(Kit, ASectionsTitleStaysClearOfWhatStandsAtItsEnd)
{
    // The trailing view is 100 wide, so at most 300 - 100 - 28 = 172 is left for a title far too
    // long for one line.
    auto* section = load(R"(RwDzial {
        width: 300
        tytul: "Wysłane paczki w ostatniej dobie, po drogach i po godzinach"
        prawo: Component { Item { implicitWidth: 100; implicitHeight: 12 } }
    })");
    ASSERT_TRUE(section);
    auto* title = find(section, "tytul");
    ASSERT_TRUE(title);
    // 10 after the title, at least 8 of free space, 10 before the trailing view.
    EXPECT_LE(title->width(), 300 - 100 - 28);
    EXPECT_GT(title->property("lineCount").toInt(), 1); // it wraps rather than running under
}

TEST_F(Kit, ARowCentresCellsOfUnequalHeight)
{
    auto* row = load(R"(RwWiersz {
        width: 300
        RwText { objectName: "text"; text: "api/teraz" }
        Item { objectName: "spark"; width: 90; height: 22 }
    })");
    ASSERT_TRUE(row);
    const auto middle = [&](const char* name) {
        auto* cell = find(row, name);
        return cell->mapToItem(row, QPointF(0, cell->height() / 2)).y();
    };
    EXPECT_EQ(row->height(), 34);
    EXPECT_DOUBLE_EQ(middle("text"), 17);
    // The 22 high cell has (34 - 22) / 2 = 6 above it, and its middle is at 6 + 11 = 17, the same
    // as the text's.
    EXPECT_DOUBLE_EQ(middle("spark"), 17);
}

TEST_F(Kit, ASectionsLegendStandsOnTheTitlesBaseline)
{
    auto* section = load(R"(RwDzial {
        width: 500
        tytul: "Wysłane paczki"
        prawo: Component { RwLegenda { objectName: "legenda"; okres: "24h" } }
        Item { objectName: "tresc"; width: 10; height: 10 }
    })");
    ASSERT_TRUE(section);
    auto* title = find(section, "tytul");
    auto* legend = find(section, "legenda");
    ASSERT_TRUE(title && legend);
    // A baseline offset counts from the item's own top, and the two items start at different
    // heights or may do so; mapped to the section they can be compared.
    const auto baseline = [&](QQuickItem* item) {
        return item->mapToItem(section, QPointF(0, item->baselineOffset())).y();
    };
    // A plain item reports 0 when no baseline is set, and its top edge would then be compared in
    // place of its text.
    EXPECT_GT(legend->baselineOffset(), 0);
    EXPECT_DOUBLE_EQ(baseline(legend), baseline(title));
    // The content starts 12 under the lower of the two.
    const double line = std::max(title->mapToItem(section, QPointF(0, title->height())).y(),
                                 legend->mapToItem(section, QPointF(0, legend->height())).y());
    EXPECT_DOUBLE_EQ(find(section, "tresc")->mapToItem(section, QPointF(0, 0)).y(), line + 12);
}

} // namespace

TEST_F(Kit, AChartShowsItsLinesOnceTheirPictureIsDrawn)
{
    // The axes are off, so the plot fills the whole 200 by 100, and the white rectangle gives the
    // grabbed picture a known paper colour.
    auto* chart = load(R"(Item {
        width: 200; height: 100
        Rectangle { anchors.fill: parent; color: "white" }
        RwWykres { width: 200; wysokosc: 100; osie: false; teraz: [[0, 1], [10, 1]]; prog: 0.5 }
    })");
    ASSERT_TRUE(chart);
    // The drawing finishes outside this call, so the loop lets the scene run until none is in
    // flight. It gives up after 500 turns, and the assertion below then fails instead of the test
    // hanging.
    for (int turn = 0; turn < 500 && RwRysunek::inFlight() > 0; ++turn)
        scene.settle(10);
    ASSERT_EQ(RwRysunek::inFlight(), 0);
    // One more turn brings the finished picture onto the screen before the window is grabbed.
    scene.settle();
    const auto image = scene.window().grabWindow();
    const auto ratio = image.devicePixelRatio();
    // The grabbed image is in device pixels, so at a ratio of 2 the point 100, 30 is read at 200,
    // 60. A lower result is darker, with 0 for black and 255 for white.
    const auto shade = [&](double x, double y) { return qGray(image.pixel(int(x * ratio), int(y * ratio))); };
    // The line at 1 of an axis up to 1.08, the threshold at half of it, and the paper between them.
    EXPECT_LT(shade(100, 100 - 100 / 1.08), 128);
    EXPECT_LT(shade(1, 100 - 50 / 1.08), 200);
    // The line lies at about 7.4 and the threshold at about 53.7 from the top, so 30 is clear of
    // both.
    EXPECT_GT(shade(100, 30), 240);
}

namespace {

// Every name that a screen reader finds under `node`.
void spokenNames(QAccessibleInterface* node, QStringList& names)
{
    // An accessibility child can be null, so the check here covers the recursive calls as well as
    // the first one.
    if (!node)
        return;
    if (const auto name = node->text(QAccessible::Name); !name.isEmpty())
        names << name;
    for (int i = 0; i < node->childCount(); ++i)
        spokenNames(node->child(i), names);
}

} // namespace

TEST_F(Kit, ALegendIsNotReadOutBesideItsChart)
{
    QAccessible::setActive(true);
    ASSERT_TRUE(load(R"(Column {
        RwText { text: "Wysłane paczki" }
        RwLegenda { okres: "24h" }
    })"));
    QStringList names;
    spokenNames(QAccessible::queryAccessibleInterface(&scene.window()), names);
    // Finding the title shows that the tree was really walked; otherwise the missing legend words
    // below would prove nothing.
    EXPECT_TRUE(names.contains("Wysłane paczki")) << names.join(" | ").toStdString();
    for (const char* word : {"teraz", "wczoraj", "tydzień temu"})
        EXPECT_FALSE(names.contains(QString::fromUtf8(word))) << word;
}

TEST_F(Kit, AParcelCardIsReadOnceAsAWhole)
{
    QAccessible::setActive(true);
    auto* card = load(R"(RwPaczkaKarta { p: ({waga: 3200000, wgrane: 2900000, rzeczy: 3, droga: "rzut", wiek: 40}) })");
    ASSERT_TRUE(card);
    auto* reader = QAccessible::queryAccessibleInterface(card);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->text(QAccessible::Name).contains("3 rzeczy")) << reader->text(QAccessible::Name).toStdString();
    QStringList names;
    // The walk starts at the card's children, because the card's own name is meant to be there and
    // would be collected too.
    for (int i = 0; i < reader->childCount(); ++i)
        spokenNames(reader->child(i), names);
    EXPECT_TRUE(names.isEmpty()) << names.join(" | ").toStdString();
}

TEST_F(Kit, AnUploadsEdgeBreaksOffBesideTheTextItCrosses)
{
    // Sent shares whose edge runs through the item count, the route, and between the lines.
    for (const double share : {0.68, 0.25, 0.45}) {
        SCOPED_TRACE(share);
        // The share is turned into sent bytes of a total of 1000, so 0.68 becomes 680.
        auto* card = load(QString(R"(RwPaczkaKarta { p: ({waga: 1000, wgrane: %1, rzeczy: 3, droga: "kontakt",
                                     wiek: 40, stan: "wgrywa"}) })")
                              .arg(share * 1000));
        ASSERT_TRUE(card);
        auto* edge = find(card, "krawedz");
        ASSERT_TRUE(edge);
        const QRectF line = edge->mapRectToItem(card, QRectF(0, 0, edge->width(), edge->height()));
        // A rectangle without height intersects nothing, so an empty edge would pass every check
        // below.
        ASSERT_GT(line.height(), 0);
        bool crossed = false;
        for (auto* text : card->findChildren<QQuickItem*>()) {
            if (!text->inherits("QQuickText") || !text->isVisible())
                continue;
            // The width of the drawn content is used, since a text item can be wider than its
            // letters and the edge may run through that empty part.
            const QRectF drawn =
                text->mapRectToItem(card, QRectF(0, 0, text->property("contentWidth").toDouble(), text->height()));
            // Only the heights are compared here: a text counts as crossed when the edge passes at
            // its level, even though it breaks off beside it.
            crossed = crossed || (drawn.top() < line.bottom() && line.top() < drawn.bottom());
            EXPECT_FALSE(drawn.intersects(line)) << text->property("text").toString().toStdString();
        }
        // This keeps the shares honest: 0.68 and 0.25 must meet a text and 0.45 must pass between
        // the lines. If the card's layout moves, they have to be chosen anew.
        EXPECT_EQ(crossed, share != 0.45) << "the edge stands at " << line.top();
    }
}
