/*
 * Drives the QML menu view over a real MacLinka and LinkaRequests and checks the tag that hangs in
 * the menu while a phone is being asked for something. An ask goes from the model's request object
 * through LinkaRequests and MacLinka into HeldPost, which parks its completion. The test then
 * completes the sending, settles the phase, clicks or moves the clock, and reads the outcome from
 * the request's properties and the live QML item. Model time moves through advance(), while
 * resting positions are polled for in real time. show() has to come before ask(), since it creates
 * the model that ask() uses.
 */
#include "app/menu/LinkaRequests.h"
#include "app/menu/MenuModel.h"
#include "app/menu/MenuTypes.h"
#include "app/menu/MoreMenu.h"
#include "app/ui/UiEnvironment.h"
#include "capsules/MacLinka.h"
#include "tests/app/menu/Fakes.h"
#include "tests/app/menu/ShownMenu.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace plivok {
namespace {

using namespace std::chrono_literals;
using Phase = MacLinka::Phase;

/// Takes every request and holds its sending open until the test lets it through.
class HeldPost final : public AskPost {
public:
    // Completions of the requests sent so far, oldest first; a test ends the first sending with
    // front().succeed(). They stay here until then, which keeps the request in its sending phase.
    std::vector<Completion<QString>> held;
    // Grows by one with each send, so its size also tells how many requests got through.
    std::vector<QString> titles;

    bool canSend() const override { return true; }
    std::optional<RelayAccount> account() const override { return std::nullopt; }
    Task<QString> send(ShareSource, DeviceCard, QString title, std::optional<RelayAccount>) override
    {
        titles.push_back(title);
        // The title is already recorded when the coroutine suspends here, so a request counts as
        // sent while its completion is still parked. The string given to succeed() becomes the
        // result of send().
        co_return co_await suspend<QString>([this](Completion<QString> done) { held.push_back(std::move(done)); });
    }
    void settleUpload(const QString&) override {}
};

// Two phones in one test get different key numbers, 1 and 3 below, because requests name a phone
// by its ID and the checks compare its public key, not its name.
DeviceCard phone(std::uint8_t key, const QString& name)
{
    return test::deviceCard(key, DeviceKind::iphone, name);
}

/// The menu over a real request keeper whose time and sending the test moves.
class TagMenu {
public:
    explicit TagMenu(bool reduceMotion = false)
    {
        // The types and the environment have to be in place before show() loads QML into the
        // engine. The environment keeps the clock's address; the clock is declared before the
        // engine and so outlives it.
        registerMenuTypes();
        UiEnvironment::install(engine, {.clock = &clock, .reduceMotion = reduceMotion});
    }
    ~TagMenu()
    {
        // The view reads the model, so it goes first, and both go while the window, the engine and
        // the request keeper still exist.
        view.reset();
        model.reset();
    }

    QQuickItem* show()
    {
        model = std::make_unique<MenuModel>(station, desktop, clock);
        // Handed over before the view is built, so that its bindings find the request object from
        // the start.
        model->setRequests(&requests);
        view = test::showMenuView(engine, window, *model);
        if (!view)
            return nullptr;
        // A window that is not exposed in time is reported, but the view is still returned. Null
        // stands for a view that could not be made, which is why callers assert on the result.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return view.get();
    }

    /// The items whose QML type is `type`.
    std::vector<QQuickItem*> items(const char* type)
    {
        std::vector<QQuickItem*> found;
        std::vector<QQuickItem*> open{view.get()};
        while (!open.empty()) {
            // Taking from the back visits the last child first, so the result is not in screen
            // order. Callers use only the count or a sole match. Hidden items are found too.
            auto* item = open.back();
            open.pop_back();
            // QML puts an underscore and a suffix after the type's name in the class name.
            // Comparing up to the underscore keeps a type whose name merely begins the same way
            // from matching.
            if (QString::fromLatin1(item->metaObject()->className()).startsWith(QLatin1String(type) + u'_'))
                found.push_back(item);
            for (auto* child : item->childItems())
                open.push_back(child);
        }
        return found;
    }
    // Null both when no tag hangs and when more than one does, so a caller waiting for a sole tag
    // can poll this.
    QQuickItem* tag()
    {
        const auto tags = items("RequestTag");
        return tags.size() == 1 ? tags.front() : nullptr;
    }
    void advance(Duration by)
    {
        clock.advance(by);
        // Handles what the clock set off before returning, so that the caller can read the effect
        // at once.
        QCoreApplication::processEvents();
    }
    /// The card and string come to rest where `hang` says.
    bool restsAt(double y, double angle, double opacity, double stringLength)
    {
        // All four values have to match in the same poll, so a card merely passing one of them on
        // its way does not count. The tag is looked up afresh each time because it may be replaced
        // or removed meanwhile. The limit is real time, not the manual clock.
        return test::waitFor(
            [&] {
                auto* item = tag();
                return item && item->property("cardY").toDouble() == y
                       && item->property("cardAngle").toDouble() == angle
                       && item->property("cardOpacity").toDouble() == opacity
                       && item->property("stringLength").toDouble() == stringLength;
            },
            3s);
    }
    bool cancelShown()
    {
        auto* item = tag();
        auto* cancel = item ? item->findChild<QQuickItem*>(QStringLiteral("cancel")) : nullptr;
        // isVisible() also takes hidden parents into account; without a tag the answer is false.
        return cancel && cancel->isVisible();
    }
    void ask(const DeviceCard& card, AskWant want)
    {
        // Takes the same way as a menu entry, with the phone as an ID and the want as a number, so
        // LinkaRequests has to find the phone among those it offers.
        model->request()->ask(MoreMenu::phoneID(card), int(want));
        QCoreApplication::processEvents();
    }
    void key(Qt::Key key)
    {
        QKeyEvent press{QEvent::KeyPress, key, Qt::NoModifier};
        QKeyEvent release{QEvent::KeyRelease, key, Qt::NoModifier};
        // sendEvent delivers at once, so the outcome of a key can be read right after the call.
        QCoreApplication::sendEvent(&window, &press);
        QCoreApplication::sendEvent(&window, &release);
    }

    // The order of these members matters: linka refers to post and clock, requests to linka, and
    // the model and view to what stands above them. Destruction runs the other way round.
    ManualClock clock;
    HeldPost post;
    MacLinka linka{post, clock, test::freshFolder("scratch")};
    std::vector<DeviceCard> phones{phone(1, QStringLiteral("iPhone Ani"))};
    // The list is read through the lambda when it is needed, so a test can change phones after the
    // menu is shown.
    LinkaRequests requests{linka, [this] { return phones; }};
    test::FakeStation station;
    test::FakeDesktop desktop;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<MenuModel> model;
    std::unique_ptr<QQuickItem> view;
};

TEST(RequestTag, ComesDownWaitsAndFallsWhenRefused)
{
    TagMenu menu;
    ASSERT_TRUE(menu.show());
    EXPECT_FALSE(menu.tag());
    menu.ask(menu.phones[0], AskWant::photo);
    ASSERT_TRUE(menu.tag());
    // A QPointer turns null if the item is destroyed, so it can be compared later without
    // dangling.
    QPointer<QQuickItem> first = menu.tag();
    // The hanging pose: card in its place, upright and opaque, on 37 of string.
    EXPECT_TRUE(menu.restsAt(0, 0, 1, 37));
    const auto* request = menu.model->request();
    EXPECT_EQ(request->title(), "Zdjęcie na komputer");
    EXPECT_EQ(request->phoneName(), "iPhone Ani");
    EXPECT_TRUE(menu.cancelShown());
    // The ring stays full while the request is still being sent; it starts to run down once it is
    // posted.
    EXPECT_EQ(request->fraction(), 1);

    // Posted, its ring runs down with the clock.
    menu.post.held.front().succeed(QStringLiteral("udzial"));
    EXPECT_EQ(menu.linka.tag()->phase, Phase::waiting);
    // Half of the 300 s after which an unanswered request runs out, hence a fraction of 150 / 300
    // = 0.5.
    menu.advance(150s);
    EXPECT_NEAR(request->fraction(), 0.5, 0.01);

    // Refused: the same tag shows the refusal without its button, then falls and goes.
    menu.linka.settle(Phase::declined);
    EXPECT_EQ(menu.tag(), first.data());
    EXPECT_EQ(request->title(), "Nie teraz");
    EXPECT_FALSE(menu.cancelShown());
    EXPECT_EQ(request->fraction(), 0);
    EXPECT_TRUE(menu.restsAt(0, 0, 1, 37));
    // Leaving takes two intervals: after noticeTime the card falls to its last pose, and the item
    // itself stays until leaveTime has passed as well.
    menu.advance(MacLinka::noticeTime);
    EXPECT_TRUE(menu.restsAt(110, 7, 0, 0));
    EXPECT_EQ(menu.tag(), first.data());
    menu.advance(MacLinka::leaveTime);
    EXPECT_TRUE(test::waitFor([&] { return menu.items("RequestTag").empty(); }));
}

// Each case hangs a tag, ends its request in one way and checks the pose it leaves in. The angle
// stays 0 in all of them, unlike the refused card, which tips to 7 as it falls.
TEST(RequestTag, EndsAsTheRequestEnded)
{
    struct Case {
        const char* name;
        bool reduceMotion;
        std::function<void(TagMenu&)> end;
        double y, opacity;
    };
    const auto answered = [](TagMenu& menu) { menu.linka.markAnswered(); };
    const auto cancelled = [](TagMenu& menu) {
        auto* cancel = menu.tag()->findChild<QQuickItem*>(QStringLiteral("cancel"));
        // The click goes to the window at the button's centre in scene coordinates, so hit testing
        // has to find the button.
        const auto at = cancel->mapToScene({cancel->width() / 2, cancel->height() / 2}).toPoint();
        for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // buttons() holds what is still down after the event: the left button on the press,
            // nothing on the release.
            const auto buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
            QMouseEvent event{type, at, menu.window.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier};
            QCoreApplication::sendEvent(&menu.window, &event);
        }
    };
    const auto timedOut = [](TagMenu& menu) {
        // The sending has to succeed first, since the wait that runs out counts from the posting.
        menu.post.held.front().succeed(QStringLiteral("udzial"));
        menu.advance(300s);
    };
    const Case cases[] = {
        {"answered", false, answered, -62, 1}, {"answered, reduced motion", true, answered, 0, 0},
        {"cancelled", false, cancelled, 0, 0}, {"cancelled, reduced motion", true, cancelled, 0, 0},
        {"ran out", false, timedOut, 0, 0},
    };
    for (const auto& [name, reduceMotion, end, y, opacity] : cases) {
        TagMenu menu{reduceMotion};
        ASSERT_TRUE(menu.show()) << name;
        menu.ask(menu.phones[0], AskWant::text);
        ASSERT_TRUE(menu.tag()) << name;
        // Read right after the ask, before any animation could have brought a moving card to rest.
        if (reduceMotion)
            EXPECT_EQ(menu.tag()->property("cardY").toDouble(), 0) << name << ": it only fades in";
        EXPECT_TRUE(menu.restsAt(0, 0, 1, 37)) << name;
        end(menu);
        // Shows that the ending reached MacLinka, so a click that missed the button is told apart
        // from a wrong pose.
        EXPECT_NE(menu.linka.tag()->phase, Phase::sending) << name;
        // The string shortens as the card rises and cannot go below nothing: at y = -62 it is
        // max(0, -25) = 0, at y = 0 it is still 37.
        EXPECT_TRUE(menu.restsAt(y, 0, opacity, std::max(0.0, y + 37))) << name;
        menu.advance(MacLinka::leaveTime);
        EXPECT_TRUE(test::waitFor([&] { return menu.items("RequestTag").empty(); })) << name;
    }
}

TEST(RequestTag, ANewRequestHangsANewTag)
{
    TagMenu menu;
    ASSERT_TRUE(menu.show());
    menu.ask(menu.phones[0], AskWant::photo);
    QPointer<QQuickItem> first = menu.tag();
    ASSERT_TRUE(first);
    EXPECT_TRUE(menu.restsAt(0, 0, 1, 37));
    menu.ask(menu.phones[0], AskWant::video);
    // tag() is null while the old and the new tag hang together, so this passes once the new one
    // is alone.
    EXPECT_TRUE(test::waitFor([&] { return menu.tag() && menu.tag() != first.data(); }));
    EXPECT_EQ(menu.model->request()->title(), "Film na komputer");
    EXPECT_TRUE(menu.tag()->property("lowered").toBool());
}

// Asks with the phone and want stored in each command entry, then compares what MacLinka was told
// with the expected table: two phones with four wants each, eight rows in the order of the menu.
TEST(RequestTag, TheSubmenuAsksThePhoneOfItsEntry)
{
    TagMenu menu;
    const auto ania = menu.phones[0];
    const auto ola = phone(3, QStringLiteral("iPad Oli"));
    menu.phones = {ania, ola};
    ASSERT_TRUE(menu.show());
    const auto more = menu.model->moreEntries();
    const auto submenu = more.front().toMap();
    ASSERT_EQ(submenu.value("kind"), "submenu");
    const std::tuple<const char*, AskWant, const DeviceCard*> expected[] = {
        {"Zdjęcie", AskWant::photo, &ania}, {"Film", AskWant::video, &ania},   {"Plik", AskWant::file, &ania},
        {"Tekst", AskWant::text, &ania},    {"Zdjęcie", AskWant::photo, &ola}, {"Film", AskWant::video, &ola},
        {"Plik", AskWant::file, &ola},      {"Tekst", AskWant::text, &ola},
    };
    std::size_t row = 0;
    for (const auto& value : submenu.value("entries").toList()) {
        const auto entry = value.toMap();
        // Entries of other kinds share the list with the commands and take no row of the table.
        if (entry.value("kind") != "command")
            continue;
        // Stops before reading past the table if the menu has more commands than expected; the
        // check after the loop catches fewer.
        ASSERT_LT(row, std::size(expected));
        // The index moves on here, so the messages below count rows from 1.
        const auto& [text, want, card] = expected[row++];
        EXPECT_EQ(entry.value("text").toString(), QString::fromUtf8(text)) << row;
        menu.model->request()->ask(entry.value("phone").toString(), entry.value("want").toInt());
        ASSERT_TRUE(menu.linka.tag()) << row;
        EXPECT_EQ(menu.linka.tag()->note.want, want) << row;
        EXPECT_EQ(menu.linka.tag()->phone,
                  QByteArray(reinterpret_cast<const char*>(card->pub.data()), qsizetype(card->pub.size())))
            << row;
    }
    EXPECT_EQ(row, std::size(expected));
    EXPECT_EQ(menu.post.titles.size(), std::size(expected));

    // A phone no longer offered is not asked, nor is anything the menu has no entry for.
    menu.phones = {ola};
    // The count staying at 8 is the proof for both calls, since every send would have added a
    // title.
    menu.model->request()->ask(MoreMenu::phoneID(ania), int(AskWant::photo));
    menu.model->request()->ask(MoreMenu::phoneID(ola), int(AskWant::any));
    EXPECT_EQ(menu.post.titles.size(), std::size(expected));
}

TEST(RequestTag, TheSubmenuOpensInPlaceFromTheKeyboard)
{
    TagMenu menu;
    auto* view = menu.show();
    ASSERT_TRUE(view);
    menu.window.requestActivate();
    ASSERT_TRUE(test::waitFor([&] { return menu.window.isActive(); }));
    // openMore belongs to the QML view, so it is called by name.
    QMetaObject::invokeMethod(view, "openMore");
    const auto panels = menu.items("MenuPanel");
    ASSERT_EQ(panels.size(), 1u);
    auto* panel = panels.front();
    // Reads the entries anew on each call, because the submenu replaces them within the same
    // panel.
    const auto texts = [&] {
        QStringList list;
        for (const auto& entry : panel->property("entries").toList())
            list << entry.toMap().value("text").toString();
        return list;
    };
    // Down reaches the first entry, the submenu, and Right opens it.
    menu.key(Qt::Key_Down);
    menu.key(Qt::Key_Right);
    EXPECT_EQ(texts(), (QStringList{"Z telefonu", "Zdjęcie", "Film", "Plik", "Tekst"}));
    menu.key(Qt::Key_Escape);
    EXPECT_EQ(texts().front(), "Z telefonu") << "Escape leaves the submenu first";
    EXPECT_TRUE(panel->property("shown").toBool());
    // Return opens the submenu again. Two steps down from its first row pass the photo and reach
    // the film, which the last Return asks for.
    menu.key(Qt::Key_Return);
    menu.key(Qt::Key_Down);
    menu.key(Qt::Key_Down);
    menu.key(Qt::Key_Return);
    EXPECT_EQ(menu.post.titles, std::vector<QString>{"Film na komputer"});
    EXPECT_FALSE(panel->property("shown").toBool());
    EXPECT_TRUE(test::waitFor([&] { return menu.tag() != nullptr; }));
}

} // namespace
} // namespace plivok
