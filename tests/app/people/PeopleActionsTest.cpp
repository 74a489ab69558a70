/*
 * Checks that what the user presses reaches the right person, first in `PeopleScreen` and then in
 * the QML controls by keyboard. For the screen, a recording source hands out a list set by the
 * test and keeps each person passed to its actions, so a row's key can be followed to the entry it
 * stands for. For the controls, a fixture loads small pieces of QML into an active window, sends
 * keys and counts the signals that come back.
 */
#include "app/people/PeopleScreen.h"
#include "app/people/PeopleSource.h"
#include "app/people/PeopleTypes.h"
#include "app/ui/KeyedRows.h"
#include "base/Clock.h"
#include "kit/identity/PersonIdentity.h"
#include "tests/app/ui/QmlScene.h"

#include <QQmlContext>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace plivok {
namespace {

using namespace Qt::StringLiterals;

/// A card exchange that only lists people and remembers what the screen asked of it.
class ListedPeople final : public PeopleSource {
public:
    // Handed out as a copy on each call to `people()`, so a test changes what the screen sees by
    // assigning here.
    People list;
    FindState searchState;
    // Whole copies in the order of the calls, so a test can tell two people apart even when their
    // ids are equal.
    std::vector<Person> accepted, declined, removed, confirmed;

    bool canSend() const override { return false; }
    std::optional<DeviceCard> invite() const override { return std::nullopt; }
    std::optional<DeviceCard> inviteNearby() const override { return std::nullopt; }
    std::optional<QString> inviteProblem() const override { return std::nullopt; }
    std::optional<QString> message() const override { return std::nullopt; }
    void setMessage(std::optional<QString>) override {}
    std::set<Key32> busy() const override { return {}; }
    People people() const override { return list; }
    std::optional<Key32> personKey() const override { return std::nullopt; }
    std::vector<QByteArray> trustedKeys() const override { return {}; }
    std::optional<DeviceCard> deviceCard() const override { return std::nullopt; }
    std::optional<QString> handle() const override { return std::nullopt; }
    std::optional<QString> ownName() const override { return std::nullopt; }
    std::vector<FoundPerson> nearbyPeople() const override { return {}; }
    // Returns a reference, so the state has to be a member that lives as long as the source.
    FindState& finding() override { return searchState; }
    Task<void> prepareInvite() override { co_return; }
    void showNearby(std::optional<DeviceCard>) override {}
    void copyInvite() override {}
    void pasteCard() override {}
    void copyImage(const QImage&) override {}
    // Taken by value so that the coroutine holds its own copy, which stays valid even if the
    // caller's person goes before the body runs.
    Task<void> accept(Person person) override
    {
        accepted.push_back(std::move(person));
        co_return;
    }
    Task<void> decline(Person person) override
    {
        declined.push_back(std::move(person));
        co_return;
    }
    Task<void> addAnyway(QString) override { co_return; }
    Task<void> removePerson(Person person) override
    {
        removed.push_back(std::move(person));
        co_return;
    }
    void confirmNumber(const Person& person) override { confirmed.push_back(person); }
    void add(const FoundPerson&, bool) override {}
    Task<void> find(QString, std::optional<QString>) override { co_return; }
    Task<void> addAsNew(DeviceCard, Person) override { co_return; }
};

// A stranger's card whose device key is a listed contact's person key carries that contact's id. Each
// button still reaches the entry its row shows.
TEST(PeopleActions, EveryButtonReachesTheEntryItsRowShows)
{
    const PersonIdentity ola = PersonIdentity::make(1'700'000'000);
    Key32 phone{};
    phone.fill(3);
    Person contact;
    contact.card = DeviceCard{phone, DeviceKind::iphone, u"Ola"_s};
    contact.state = Person::State::added;
    // The pin ties this contact to Ola's person key, which the stranger's card below uses as its
    // device key. That is how two unlike entries come to share one id.
    contact.pin = Pin::fresh(ola.publicKey(), ola.born());
    Person stranger;
    stranger.card = DeviceCard{ola.publicKey(), DeviceKind::iphone, u"Obcy"_s};
    stranger.state = Person::State::asking;
    // The test rests on this clash: with different ids, a screen that looked people up by id would
    // pass as well.
    ASSERT_EQ(stranger.id(), contact.id());

    ListedPeople source;
    source.list.list = {contact, stranger};
    ManualClock clock;
    PeopleScreen screen{source, u"Mac"_s, clock};
    // The state decides the list: the one asking is under requests, the one added under contacts,
    // each with a single row.
    ASSERT_EQ(screen.requests()->rows().size(), 1U);
    ASSERT_EQ(screen.contacts()->rows().size(), 1U);
    const QString strangersRow = screen.requests()->rows()[0].value(u"key"_s).toString();
    const QString contactsRow = screen.contacts()->rows()[0].value(u"key"_s).toString();

    // One row can be both rejected and accepted here because the source only records the calls and
    // leaves its list as it is.
    screen.reject(strangersRow);
    screen.accept(strangersRow);
    screen.remove(contactsRow);
    screen.confirmNumber(contactsRow);
    EXPECT_EQ(source.declined, std::vector{stranger});
    EXPECT_EQ(source.accepted, std::vector{stranger});
    EXPECT_EQ(source.removed, std::vector{contact});
    EXPECT_EQ(source.confirmed, std::vector{contact});

    // A row whose entry has gone reaches nobody.
    source.list.list = {contact};
    // The key was read while the stranger was still listed. It must now match nothing, and not
    // fall back to the contact with the same id, so the count stays at the 1 from before.
    screen.reject(strangersRow);
    EXPECT_EQ(source.declined.size(), 1U);
}

class Keyboard : public testing::Test {
protected:
    // The QML below imports `Plivok.People`, so its types have to be registered before any test
    // loads a scene.
    void SetUp() override { registerPeopleTypes(); }

    QQuickItem* load(const QString& body)
    {
        auto* root = scene.load(body);
        // An item has active focus only in an active window, so the window is activated and given
        // time to settle before a test sends keys.
        scene.window().requestActivate();
        scene.settle();
        return root;
    }
    void press(Qt::Key key)
    {
        QTest::keyClick(&scene.window(), key);
        scene.settle();
    }

    // Declared before the scene, which is given its address, so that it is built first and
    // destroyed last.
    ManualClock clock;
    test::QmlScene scene{{.clock = &clock}};
};

// Return is the safe button's: a warned row declines by it, a plain request is never declined by it.
TEST_F(Keyboard, ReturnDeclinesOnlyAWarnedRow)
{
    for (const bool warned : {false, true}) {
        auto* row = load(uR"(import Plivok.People
RequestRow { title: "Obcy"; addTitle: "Dodaj"; safeTitle: "Odrzuć"; warned: )"_s
                         + (warned ? u"true"_s : u"false"_s) + u" }"_s);
        ASSERT_TRUE(row);
        // Signals declared in QML have no C++ member to point at, so the spies find them by their
        // signature as text.
        QSignalSpy rejected{row, SIGNAL(reject())};
        QSignalSpy accepted{row, SIGNAL(accept())};
        row->forceActiveFocus();
        // Qt reports the main Return key and the keypad's Enter as different keys. Both must work,
        // so a warned row is rejected twice, while a plain row hears neither.
        for (const auto key : {Qt::Key_Return, Qt::Key_Enter})
            press(key);
        EXPECT_EQ(rejected.count(), warned ? 2 : 0) << warned;
        EXPECT_EQ(accepted.count(), 0) << warned;
    }
}

// Every circle of the stage is reached by Tab and pressed by Space or Return.
TEST_F(Keyboard, EveryCircleIsReachedAndPressedByKeys)
{
    auto* row = load(uR"(import Plivok.People
Row {
    NearbyCircle { objectName: "first"; person: ({title: "Ola", letter: "O", actionable: true}) }
    NearbyCircle { objectName: "second"; person: ({title: "Jan", letter: "J", actionable: true}) }
})"_s);
    ASSERT_TRUE(row);
    auto* first = test::QmlScene::find(row, u"first"_s);
    auto* second = test::QmlScene::find(row, u"second"_s);
    ASSERT_TRUE(first && second);
    QSignalSpy firstPressed{first, SIGNAL(action())};
    QSignalSpy secondPressed{second, SIGNAL(action())};

    // Nothing has been focused by hand, so this also checks that the first Tab enters the row at
    // its first circle.
    press(Qt::Key_Tab);
    ASSERT_TRUE(first->hasActiveFocus());
    press(Qt::Key_Space);
    EXPECT_EQ(firstPressed.count(), 1);
    press(Qt::Key_Tab);
    ASSERT_TRUE(second->hasActiveFocus());
    press(Qt::Key_Return);
    EXPECT_EQ(secondPressed.count(), 1);
    // Still 1 after the second circle was pressed: a key reaches only the circle that has the
    // focus.
    EXPECT_EQ(firstPressed.count(), 1);
}

} // namespace
} // namespace plivok
