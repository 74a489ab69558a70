/*
 * Loads the QML person row and the invitation's code face into a real scene and checks what they
 * show and do. The row tests turn people into maps with PeopleWords::row, hand them to a KeyedRows
 * model that a Repeater draws, and press the remove button by calling its QML function. Time comes
 * from a ManualClock, so the arming limit is tested without waiting. The model must be set as the
 * context property rows before the scene loads, because the snippet binds to that name. The code
 * test draws one link in two ways and has the zbarimg program read both pictures.
 */
#include "app/people/PeopleScreen.h"
#include "app/people/PeopleTypes.h"
#include "app/people/PeopleWords.h"
#include "app/ui/KeyedRows.h"
#include "base/Clock.h"
#include "tests/app/ui/QmlScene.h"
#include "tests/support/TempHome.h"

#include <QPainter>
#include <QProcess>
#include <QQmlContext>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace plivok {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

const WallTime now{std::chrono::seconds{1'800'000'000}};

// The id is the name in lower case, so "Ala" is later found as "row-ala". The fill byte is
// repeated through the key, so people with different fills have different keys.
Person added(const QString& name, std::uint8_t fill)
{
    Person p;
    Key32 pub{};
    pub.fill(fill);
    p.card = DeviceCard{pub, DeviceKind::iphone, name};
    p.card.id = name.toLower();
    p.state = Person::State::added;
    return p;
}

QVariantMap rowOf(const Person& person)
{
    return PeopleWords::row(person, std::nullopt, false, now);
}

// The person rows of a list, as the people screen lays them out, on a clock the test moves.
class Rows : public testing::Test {
protected:
    void SetUp() override
    {
        registerPeopleTypes();
        scene.engine().rootContext()->setContextProperty(u"rows"_s, &rows);
        rows.show({rowOf(added(u"Ala"_s, 1)), rowOf(added(u"Bartek"_s, 2)), rowOf(added(u"Cyryl"_s, 3))});
        root = scene.load(uR"(import Plivok.People
Column {
    width: 292
    Repeater {
        model: rows
        PersonRow {
            required property var model
            objectName: "row-" + model.id
            person: model
        }
    }
})"_s);
        ASSERT_TRUE(root);
    }

    // Searches anew at every call and gives null once the row is gone, so comparing its result
    // with an older pointer tells whether a row survived.
    QQuickItem* row(const QString& id) { return drawn(root, u"row-"_s + id); }
    // Among what is drawn: a repeater's rows hang in the visual tree, not under the item that made them.
    static QQuickItem* drawn(QQuickItem* item, const QString& name)
    {
        if (item->objectName() == name)
            return item;
        for (auto* child : item->childItems())
            if (auto* found = drawn(child, name))
                return found;
        return nullptr;
    }
    // The assertion also fails if the row has no such QML function. A failed ASSERT here ends only
    // this helper, and the calling test goes on.
    static void clickRemove(QQuickItem* row) { ASSERT_TRUE(QMetaObject::invokeMethod(row, "removeClick")); }

    // Declared before the scene, which gets its address: members are built in this order and
    // destroyed in reverse, so the clock outlives the scene.
    ManualClock clock;
    test::QmlScene scene{{.clock = &clock}};
    KeyedRows rows{PeopleWords::rowRoles()};
    QQuickItem* root = nullptr;
};

TEST_F(Rows, ARowKeepsItsArmedButtonWhileTheListChangesAroundIt)
{
    auto* bartek = row(u"bartek"_s);
    ASSERT_TRUE(bartek);
    clickRemove(bartek);
    ASSERT_TRUE(bartek->property("armed").toBool());

    // Someone new comes first, Ala goes, and Bartek's own entry changes.
    auto renamed = added(u"Bartek"_s, 2);
    renamed.state = Person::State::waiting;
    // Bartek moves from the second place to the third while his state changes, so the row has to
    // survive both a move and new data.
    rows.show({rowOf(added(u"Ewa"_s, 5)), rowOf(added(u"Cyryl"_s, 3)), rowOf(renamed)});
    scene.settle();

    EXPECT_EQ(row(u"bartek"_s), bartek) << "the row was made anew";
    EXPECT_TRUE(bartek->property("armed").toBool());
    EXPECT_EQ(bartek->property("person").value<QObject*>()->property("status").toString(), u"Czeka, aż Cię doda"_s);
    EXPECT_FALSE(row(u"ala"_s));
    ASSERT_TRUE(row(u"ewa"_s));
    EXPECT_FALSE(row(u"ewa"_s)->property("armed").toBool());
}

TEST_F(Rows, ASecondClickWithinFiveSecondsRemovesAndALaterOneOnlyArmsAgain)
{
    // Both cases use the same row. After 4900 ms the second click removes and disarms; after 5100
    // ms the arming has lapsed, so that click arms again and emits nothing.
    const std::pair<std::chrono::milliseconds, int> cases[] = {{4900ms, 1}, {5100ms, 0}};
    for (const auto& [gap, removals] : cases) {
        auto* cyryl = row(u"cyryl"_s);
        ASSERT_TRUE(cyryl);
        // The signal is named by a string because it is looked up on a plain QQuickItem pointer. A
        // new spy in each round starts counting from zero.
        QSignalSpy removed{cyryl, SIGNAL(remove())};
        clickRemove(cyryl);
        EXPECT_EQ(removed.count(), 0) << "the first click only arms";
        clock.advance(gap);
        clickRemove(cyryl);
        EXPECT_EQ(removed.count(), removals) << gap.count();
        EXPECT_EQ(cyryl->property("armed").toBool(), removals == 0) << gap.count();
        if (removals == 0) { // leaves the row as it found it for the next case
            QMetaObject::invokeMethod(cyryl, "removeClick");
            EXPECT_EQ(removed.count(), 1);
        }
    }
}

TEST(CodeCard, TheInvitationsCodeReadsAsItsLink)
{
    registerPeopleTypes();
    const QString link =
        u"vesmarick://card?c=eyJ2IjoxLCJpZCI6IkFiQ2RFZkdoSWpLIiwibmFtZSI6Ik1hYyBBbmkiLCJwdWIiOiJ4eHh4In0"_s;
    const auto file = test::freshFolder("code") / "card.png";

    const QImage copied = PeopleScreen::codeCard(link, 3);
    ASSERT_EQ(copied.size(), QSize(432, 432));

    // The card on screen, drawn by the renderer, reads the same.
    test::QmlScene scene;
    auto* face = scene.load(uR"(import Plivok.People
CodeFace { link: ")"_s + link
                            + uR"(" })"_s);
    ASSERT_TRUE(face);
    scene.settle(100);
    const QImage shown = scene.window().grabWindow().copy(0, 0, 144, 144);

    for (const QImage& image : {copied, shown.scaled(432, 432)}) {
        // Adds 20 white pixels on each side, 472 by 472 in all, because code readers need a light
        // margin. The fill must come first, since a new QImage holds undefined pixels.
        QImage framed{image.size() + QSize(40, 40), QImage::Format_RGB32};
        framed.fill(Qt::white);
        // The painter is a temporary that ends with this statement, so drawing is finished before
        // the image is saved.
        QPainter{&framed}.drawImage(20, 20, image);
        ASSERT_TRUE(framed.save(QString::fromStdString(file.string())));
        QProcess zbar;
        zbar.start(u"zbarimg"_s, {u"--quiet"_s, u"--raw"_s, QString::fromStdString(file.string())});
        ASSERT_TRUE(zbar.waitForFinished(20000));
        EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), link);
    }
}

} // namespace
} // namespace plivok
