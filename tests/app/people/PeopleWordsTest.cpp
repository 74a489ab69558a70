/*
 * Checks the texts and flags that PeopleWords makes for a person's row and for a nearby circle,
 * and how FindState cleans a typed name, words its errors and reports changes. The row tests build
 * a person with one of two helpers, change the field in question and read single values by name
 * from the returned map. The own key and the time are passed in, so the results do not hang on the
 * machine's clock. Tests that compare Polish wording bind the language before they ask for it.
 */
#include "app/people/PeopleWords.h"
#include "app/people/FindState.h"
#include "base/Language.h"
#include "kit/ownid/NameDirectoryError.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace plivok {
namespace {

using namespace Qt::StringLiterals;

const WallTime now{std::chrono::seconds{1'800'000'000}};

Key32 key(std::uint8_t fill)
{
    Key32 bytes{};
    bytes.fill(fill);
    return bytes;
}

// Leaves the pin empty, which matters for the number: even an added person made here cannot have
// it opened.
Person person(const QString& name, Person::State state)
{
    Person p;
    p.card = DeviceCard{key(7), DeviceKind::iphone, name};
    p.card.id = name.toLower();
    p.state = state;
    return p;
}

// Gives an added person a pinned key. Tests then set pendingKey on that pin to act out a key
// change, or checked to act out a verified number.
Person pinned(const QString& name)
{
    auto p = person(name, Person::State::added);
    p.pin = Pin::fresh(key(9));
    return p;
}

TEST(PeopleWords, EachPersonGetsTheLayoutThatDecidesAboutThem)
{
    auto warnedAndChanged = pinned(u"Ola"_s);
    warnedAndChanged.warning = Person::Warning::lookalike(u"Ola"_s);
    warnedAndChanged.pin->pendingKey = key(3);
    auto changed = pinned(u"Ola"_s);
    changed.pin->pendingKey = key(3);
    auto askingWarned = person(u"Ola"_s, Person::State::asking);
    askingWarned.warning = Person::Warning::notSamePerson(u"ola"_s, u"Ola"_s);

    // The order of precedence shows in the last two rows: a warning decides the layout over a
    // changed key and over a request alike.
    const std::pair<Person, QString> rows[] = {
        {person(u"Ola"_s, Person::State::asking), u"request"_s},
        {person(u"Ola"_s, Person::State::waiting), u"plain"_s},
        {pinned(u"Ola"_s), u"plain"_s},
        {changed, u"changed"_s},
        // A warning wins over a key that waits to be checked.
        {warnedAndChanged, u"warned"_s},
        {askingWarned, u"warned"_s},
    };
    for (const auto& [who, layout] : rows)
        EXPECT_EQ(PeopleWords::row(who, key(1), false, now).value(u"layout"_s).toString(), layout)
            << layout.toStdString();
}

TEST(PeopleWords, AWarnedRowNamesItsChoicesByTheWarning)
{
    const Language::Binding polish{Language::pl};
    auto lookalike = pinned(u"Ola"_s);
    lookalike.warning = Person::Warning::lookalike(u"Ola"_s);
    auto changedOwner = pinned(u"Ola"_s);
    changedOwner.warning = Person::Warning::notSamePerson(u"ola"_s, u"Ola"_s);

    const auto look = PeopleWords::row(lookalike, key(1), false, now);
    EXPECT_EQ(look.value(u"addTitle"_s).toString(), u"Dodaj mimo to"_s);
    EXPECT_EQ(look.value(u"safeTitle"_s).toString(), u"Odrzuć"_s);
    EXPECT_EQ(look.value(u"headline"_s).toString(), QString());
    EXPECT_EQ(look.value(u"hint"_s).toString(), u"Dodaj mimo to? Kliknij jeszcze raz."_s);

    // A changed owner gets a headline and choices that speak of a new person, while the lookalike
    // above has an empty headline and is offered to be added anyway.
    const auto other = PeopleWords::row(changedOwner, key(1), false, now);
    EXPECT_EQ(other.value(u"addTitle"_s).toString(), u"Dodaj jako nową osobę"_s);
    EXPECT_EQ(other.value(u"safeTitle"_s).toString(), u"Nie dodawaj"_s);
    EXPECT_EQ(other.value(u"headline"_s).toString(), u"To już nie ta sama osoba"_s);
    EXPECT_EQ(other.value(u"subtitle"_s).toString(), QString());
}

TEST(PeopleWords, TheChangedNumberSentenceDeclinesTheNameAndTheHintDoesNot)
{
    const Language::Binding polish{Language::pl};
    auto changed = pinned(u"Kasia"_s);
    changed.pin->pendingKey = key(3);
    const auto row = PeopleWords::row(changed, key(1), false, now);
    // Kasia becomes "Kasi" after "Numer" (genitive) and "Kasią" after "z" (instrumental). The hint
    // keeps the plain form "Kasia", so a change to the declining code must not reach it.
    EXPECT_EQ(row.value(u"sentence"_s).toString(),
              u"Numer Kasi się zmienił. Sprawdź go z Kasią, zanim cokolwiek wyślesz."_s);
    EXPECT_EQ(row.value(u"hint"_s).toString(), u"Usunąć Kasia? Kliknij Usuń jeszcze raz."_s);
}

TEST(PeopleWords, TheNumberOpensOnlyWithBothKeysAndSplitsThreeAndThree)
{
    const auto withPin = PeopleWords::row(pinned(u"Ola"_s), key(1), false, now);
    EXPECT_TRUE(withPin.value(u"canOpenNumber"_s).toBool());
    const auto top = withPin.value(u"numberTop"_s).toString();
    const auto bottom = withPin.value(u"numberBottom"_s).toString();
    // The expected groups come from the same pin and own key as the row. The first three form the
    // top line and the rest form the bottom one.
    const auto groups = pinned(u"Ola"_s).number(key(1));
    ASSERT_TRUE(groups);
    EXPECT_EQ(top, QStringList(groups->mid(0, 3)).join(u' '));
    EXPECT_EQ(bottom, QStringList(groups->mid(3)).join(u' '));
    EXPECT_EQ(top.size(), 17); // three groups of five digits and two spaces
    // Takes away one key at a time: first the own key, then the person's pinned key. Either gap
    // alone keeps the number closed.
    EXPECT_FALSE(PeopleWords::row(pinned(u"Ola"_s), std::nullopt, false, now).value(u"canOpenNumber"_s).toBool());
    EXPECT_FALSE(PeopleWords::row(person(u"Ola"_s, Person::State::added), key(1), false, now)
                     .value(u"canOpenNumber"_s)
                     .toBool());
}

TEST(PeopleWords, ACheckedPersonShowsTheDayUnlessANewKeyWaits)
{
    const Language::Binding polish{Language::pl};
    auto checked = pinned(u"Ola"_s);
    // 2027-03-05 at noon, UTC
    checked.pin->checked = UnixTime{1'804'248'000};
    EXPECT_EQ(PeopleWords::row(checked, key(1), false, now).value(u"checked"_s).toString(), u"Sprawdzone 5 mar"_s);
    // A waiting key empties the label even though the day of the check is still stored in the pin.
    checked.pin->pendingKey = key(3);
    EXPECT_EQ(PeopleWords::row(checked, key(1), false, now).value(u"checked"_s).toString(), QString());
}

TEST(PeopleWords, CirclesTakeClicksOnlyWhereTheOwnCardCanGo)
{
    using Case = NearbyPerson::State::Case;
    // The flags are actionable, then needsConfirm. Waiting and added circles ignore clicks; the
    // two warning states accept them but must ask first, and only they carry a question.
    const std::tuple<NearbyPerson::State, bool, bool> rows[] = {
        {NearbyPerson::State::of(Case::stranger), true, false},
        {NearbyPerson::State::of(Case::asking), true, false},
        {NearbyPerson::State::of(Case::waiting), false, false},
        {NearbyPerson::State::of(Case::added), false, false},
        {NearbyPerson::State::lookalike(u"Ola"_s), true, true},
        {NearbyPerson::State::notSamePerson(u"ola"_s, u"Ola"_s), true, true},
    };
    for (const auto& [state, actionable, confirms] : rows) {
        const FoundPerson found{DeviceCard{key(5), DeviceKind::iphone, u"Ola"_s}, state};
        const auto circle = PeopleWords::circle(found, false, 0, {}, now);
        EXPECT_EQ(circle.value(u"actionable"_s).toBool(), actionable) << int(state.which);
        EXPECT_EQ(circle.value(u"needsConfirm"_s).toBool(), confirms) << int(state.which);
        EXPECT_EQ(circle.value(u"question"_s).toString().isEmpty(), !confirms) << int(state.which);
    }
}

TEST(FindState, TypingKeepsOnlyWhatAnAtNameCanHold)
{
    // Capitals are lowered, and the at sign, the exclamation mark and letters beyond ASCII are
    // dropped, not replaced: "żółw" keeps just "w". The third row types 30 characters and keeps
    // the first 20.
    const std::pair<QString, QString> rows[] = {
        {u"Ala.Kot_9!"_s, u"ala.kot_9"_s},
        {u"@ania"_s, u"ania"_s},
        {u"abcdefghijklmnopqrstuvwxyz0123"_s, u"abcdefghijklmnopqrst"_s},
        {u"żółw"_s, u"w"_s},
    };
    for (const auto& [typed, kept] : rows)
        EXPECT_EQ(FindState::cleaned(typed), kept) << typed.toStdString();
}

TEST(FindState, TheDirectorysRefusalsBecomeOneOfThreeLines)
{
    const Language::Binding polish{Language::pl};
    using Case = NameDirectoryError::Case;
    // Exception pointers let the directory's own errors and a foreign one take the same road. An
    // unknown name and a malformed one share a line, and a plain runtime_error reads like an
    // unavailable directory.
    const std::pair<std::exception_ptr, QString> rows[] = {
        {std::make_exception_ptr(NameDirectoryError(Case::rateLimited)), u"Za dużo prób. Spróbuj za chwilę."_s},
        {std::make_exception_ptr(NameDirectoryError(Case::notFound)), u"Nie ma takiej nazwy."_s},
        {std::make_exception_ptr(NameDirectoryError(Case::badName)), u"Nie ma takiej nazwy."_s},
        {std::make_exception_ptr(NameDirectoryError(Case::unavailable)), u"Nie udało się. Spróbuj za chwilę."_s},
        {std::make_exception_ptr(std::runtime_error("timeout")), u"Nie udało się. Spróbuj za chwilę."_s},
    };
    for (const auto& [error, text] : rows)
        EXPECT_EQ(FindState::errorText(error), text) << text.toStdString();
}

TEST(FindState, TellsOnlyOfRealChanges)
{
    FindState state;
    int told = 0;
    const auto watch = state.changed.listen([&] { ++told; });
    // Three calls make one report: the second message equals the first, and searching was already
    // off. The found card below is a real change, which brings the count to two.
    state.setResult(FindState::Result::message(u"x"_s));
    state.setResult(FindState::Result::message(u"x"_s));
    state.setSearching(false);
    EXPECT_EQ(told, 1);
    state.setResult(FindState::Result::found(DeviceCard{key(5), DeviceKind::iphone, u"Ola"_s}));
    EXPECT_TRUE(state.foundCard());
    EXPECT_EQ(told, 2);
}

} // namespace
} // namespace plivok
