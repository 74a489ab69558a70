/*
 * Looks people up by @name against a relay running in the same process, with two desks that each
 * own a name. The fixture waits until the directory can resolve one of them, and the tests then go
 * through the card exchange, which leaves its outcome in the shared `FindState`. Some tests read
 * that state directly; others follow the found card on through `PeopleScreen` and the drawn stage
 * until the other desk has an entry. Work that crosses the relay finishes at its own pace, so it
 * is polled for with a time limit.
 */
#include "app/people/PeopleScreen.h"
#include "app/people/PeopleTypes.h"
#include "base/Language.h"
#include "kit/ownid/NameDirectory.h"
#include "platform/HttpError.h"
#include "tests/app/shell/cards/CardDesk.h"
#include "tests/app/ui/QmlScene.h"

#include <QQmlContext>
#include <QTest>

#include <gtest/gtest.h>

namespace plivok {
namespace {

using namespace Qt::StringLiterals;
using namespace plivok::test;

// Ania and Bartek, each with an @name, once the directory can point at Bartek's computer.
class Find : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test starts against a directory
    // that does not know Bartek yet.
    void SetUp() override
    {
        ania.becomeOwner(u"Ania"_s, u"ania"_s);
        bartek.becomeOwner(u"Bartek"_s, u"bartek"_s);
        NameDirectory directory{relay.url(), ania.http};
        ASSERT_TRUE(waitFor(
            [&] {
                // A directory error means "not yet" and leads to another try. Any other exception
                // escapes and is not mistaken for a name still on its way.
                try {
                    (void)run(directory.lookUp(u"bartek"_s, ania.postbox->trustedNameKeys(), ania.clock.now()));
                    return true;
                } catch (const NameDirectoryError&) {
                    return false;
                }
            },
            std::chrono::seconds{30}));
    }

    // Runs the lookup to its end before reading the shared state, so the result is never a
    // half-finished one. `own` is the searcher's own @name, or nothing when there is none; an
    // empty return means that the lookup left no result.
    std::optional<FindState::Result> find(QString typed, std::optional<QString> own)
    {
        run(ania.exchange->find(std::move(typed), std::move(own)), std::chrono::seconds{30});
        return ania.exchange->finding().result();
    }

    const Language::Binding polish{Language::pl};
    // Members are built in this order and destroyed in reverse: the relay has to exist before the
    // desks that are given it, and it outlives them.
    InProcessRelay relay;
    CardDesk ania{relay, "ania"};
    CardDesk bartek{relay, "bartek"};
};

TEST_F(Find, AFoundPersonStandsFirstAmongThoseNearbyAndGetsTheCardWhenItLands)
{
    // The at sign, the capital letter and the trailing space must all be ignored for this to reach
    // the name `bartek`.
    const auto result = find(u"@Bartek "_s, u"ania"_s);
    ASSERT_TRUE(result && result->which == FindState::Result::Case::card) << (result ? result->text.toStdString() : "");
    EXPECT_EQ(result->card->pub, bartek.devicePub());
    const auto nearby = ania.exchange->nearbyPeople();
    ASSERT_EQ(nearby.size(), 1U);
    EXPECT_EQ(nearby[0].state.which, NearbyPerson::State::Case::stranger);

    // The screen is made after the lookup, so it has to pick up the person already found and not
    // only later changes.
    PeopleScreen screen{*ania.exchange, u"Mac Ani"_s, ania.clock};
    ASSERT_EQ(screen.nearby()->count(), 1);
    const auto id = nearby[0].card.id;
    EXPECT_TRUE(screen.give(id));
    EXPECT_FALSE(screen.give(id)) << "one flight at a time";
    // The test ends the flight itself, as no view is there to do it. Only then is the row's
    // `landed` expected to be 1 and the entry waited for.
    screen.land();
    EXPECT_EQ(screen.nearby()->row(id).value(u"landed"_s).toInt(), 1);
    ASSERT_TRUE(waitFor([&] { return ania.entryFor(bartek).has_value(); }, std::chrono::seconds{30}));
    EXPECT_EQ(ania.entryFor(bartek)->state, Person::State::waiting);

    // Leaving the screen takes the found card off the stage.
    screen.setShown(true);
    screen.setShown(false);
    EXPECT_FALSE(ania.exchange->finding().result());
}

// The circles of the stage as drawn.
std::vector<QQuickItem*> circles(QQuickItem* item)
{
    std::vector<QQuickItem*> found;
    // Qt adds a generated suffix to the class name of a type defined in QML, so only the beginning
    // can be compared.
    if (QString::fromLatin1(item->metaObject()->className()).startsWith(u"NearbyCircle"_s))
        found.push_back(item);
    // Goes down the whole tree depth first, also below a circle already found, so a nested one
    // would be counted too.
    for (auto* child : item->childItems())
        for (auto* circle : circles(child))
            found.push_back(circle);
    return found;
}

void click(test::QmlScene& scene, QQuickItem* item)
{
    // The item's own coordinates start at its corner, while the click is sent to the window, so
    // the centre is mapped to the scene first.
    const QPointF centre = item->mapToScene({item->width() / 2, item->height() / 2});
    QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, centre.toPoint());
    scene.settle(200);
}

TEST_F(Find, AFoundNameThatLooksLikeAContactGetsNoCardUntilTheSecondClick)
{
    // Ania already has a Bartek, on another key than the one who holds @bartek.
    Person listed;
    // The same name on a different key is the point of the setup: this contact must not be taken
    // for the person the directory returns.
    Key32 pub{};
    pub.fill(9);
    listed.card = DeviceCard{pub, DeviceKind::iphone, u"Bartek"_s};
    listed.card.id = u"inny-bartek"_s;
    listed.state = Person::State::added;
    ania.exchange->host().updatePeople([&](People& people) { people.list.push_back(listed); });

    registerPeopleTypes();
    // Drives the stage alone, so the question's time can run out without real waiting and without
    // moving Ania's own clock.
    ManualClock screenClock;
    test::QmlScene scene{{.clock = &screenClock}};
    PeopleScreen screen{*ania.exchange, u"Mac Ani"_s, ania.clock};
    // Set before the stage is loaded, because its `people: screen` binding looks the name up in
    // this context.
    scene.engine().rootContext()->setContextProperty(u"screen"_s, &screen);
    auto* stage = scene.load(uR"(import Plivok.People
NearbyStage { width: 292; people: screen })"_s);
    ASSERT_TRUE(stage);

    screen.find(u"bartek"_s);
    ASSERT_TRUE(waitFor([&] { return screen.nearby()->count() == 1; }, std::chrono::seconds{30}));
    scene.settle(500);
    const auto drawn = circles(stage);
    ASSERT_EQ(drawn.size(), 1U);
    auto* circle = drawn.front();
    auto* question = test::QmlScene::find(circle, u"question"_s);
    ASSERT_TRUE(question);
    EXPECT_FALSE(question->isVisible());
    const auto sentToBartek = [&] { return bartek.entryFor(ania).has_value(); };
    // Looks at each place where a card on its way would show: Ania's entry, the exchange's busy
    // keys, Bartek's side of the relay and the screen's flight.
    const auto nothingSent = [&] {
        return !ania.entryFor(bartek) && ania.core().busy().empty() && !sentToBartek() && !screen.flying();
    };

    // The first click asks; a second one after the wait only asks again.
    click(scene, circle);
    EXPECT_TRUE(question->isVisible());
    EXPECT_EQ(question->property("text").toString(), u"To nie Bartek z Twojej listy. Dodać?"_s);
    EXPECT_TRUE(nothingSent());
    // The question is gone after 5100 ms, and further down it still accepts a click after 4900, so
    // the limit lies between the two. A click after it counts as a first click again.
    screenClock.advance(std::chrono::milliseconds{5100});
    scene.settle();
    EXPECT_FALSE(question->isVisible());
    click(scene, circle);
    EXPECT_TRUE(question->isVisible());
    EXPECT_TRUE(nothingSent());

    // Confirmed within the time: the card goes, with the warning the owner saw.
    screenClock.advance(std::chrono::milliseconds{4900});
    click(scene, circle);
    EXPECT_FALSE(question->isVisible());
    ASSERT_TRUE(waitFor(sentToBartek, std::chrono::seconds{30}));
    EXPECT_EQ(bartek.entryFor(ania)->state, Person::State::asking);
    const auto kept = ania.entryFor(bartek);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->state, Person::State::waiting);
    EXPECT_FALSE(kept->warning);
    EXPECT_EQ(screen.nearby()->row(kept->card.id).value(u"landed"_s).toInt(), 0) << "no flight for a confirmation";
}

TEST_F(Find, WhatCannotBeLookedUpIsSaidWithoutAskingTheDirectory)
{
    int searches = 0;
    // Adds one for each change heard while a search is on. A search that began and ended inside
    // `find` would be missed by looking only afterwards.
    const auto watch =
        ania.exchange->finding().changed.listen([&] { searches += ania.exchange->finding().searching(); });
    // `bartek` can be found, so only the missing own name stops the first row. `zz` gets the same
    // line as an unknown name, yet no search may start for it.
    const std::tuple<QString, std::optional<QString>, QString> rows[] = {
        {u"bartek"_s, std::nullopt, u"Najpierw wybierz swoją @nazwę"_s},
        {u"zz"_s, u"ania"_s, u"Nie ma takiej nazwy."_s},
    };
    for (const auto& [typed, own, text] : rows) {
        const auto result = find(typed, own);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->text, text) << typed.toStdString();
    }
    EXPECT_EQ(searches, 0);
}

TEST_F(Find, TheDirectorysAnswersBecomeLines)
{
    // `ania` is in the directory, so the second row is a hit on the searcher's own card, which
    // becomes a message and not a card.
    const std::pair<QString, QString> rows[] = {
        {u"nikt.taki"_s, u"Nie ma takiej nazwy."_s},
        {u"ania"_s, u"To Twoja wizytówka."_s},
    };
    for (const auto& [typed, text] : rows) {
        const auto result = find(typed, u"ania"_s);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->which, FindState::Result::Case::message);
        EXPECT_EQ(result->text, text) << typed.toStdString();
        EXPECT_FALSE(ania.exchange->finding().searching());
    }
}

// A transport that gives up on every exchange the way one does when its client goes away.
class CutShort final : public HttpClient {
public:
    Task<HttpResponse> send(HttpRequest) override
    {
        // The `co_return` below is never reached, but it makes this function a coroutine. Without
        // one the exception would leave the call to `send` itself instead of being raised inside
        // the task.
        throw HttpError(HttpError::Code::cancelled, u"gone"_s);
        co_return HttpResponse{};
    }
};

TEST_F(Find, ALookUpCutShortLeavesNoLineBehind)
{
    // Declared before the exchange that uses it, and so destroyed after it.
    CutShort http;
    // Over Ania's Postbox for this test only; her own card exchange gets nothing from it meanwhile.
    CardExchange exchange{CardExchange::Parts{.postbox = *ania.postbox,
                                              .secrets = ania.secrets,
                                              .http = http,
                                              .clock = ania.clock,
                                              .ownCards = {},
                                              .nameServer = relay.url(),
                                              .pasteboard = {}}};
    // An older line is put in first, so the test shows that the lookup clears it as well as adding
    // none of its own.
    exchange.finding().setResult(FindState::Result::message(u"stare"_s));
    run(exchange.find(u"bartek"_s, u"ania"_s));
    // The streamed part is evaluated only when the check fails, which is when there is a result,
    // so reading its text there is valid.
    EXPECT_FALSE(exchange.finding().result()) << exchange.finding().result()->text.toStdString();
    EXPECT_FALSE(exchange.finding().searching());
}

} // namespace
} // namespace plivok
