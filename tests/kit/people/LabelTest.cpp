/*
 * Checks the texts that stand for a person: Person::label for stored entries and PersonLabel::of
 * for loose cards. A handle replaces the key mark and moves the name to the second line, while a
 * card without a valid proof falls back to its device's name and mark.
 */
#include "Cards.h"

#include "base/Language.h"
#include "kit/identity/KeyMark.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

using namespace test;

TEST(PersonLabel, StoredPeople)
{
    // The expected texts contain the Polish word for a former name, so the language must stay
    // bound for the whole test.
    const Language::Binding polish{Language::pl};
    const Someone ola;
    const QString olaMark = KeyMark::text(bytesOf(ola.key()));
    const auto pinned = [&](std::optional<QString> handle, std::optional<Pin::Former> was) {
        Person person = entry(device(1, u"Ola Nowak"_s, 'A'), Person::State::added, pinFor(ola));
        person.pin->handle = std::move(handle);
        person.pin->was = std::move(was);
        return person;
    };
    const auto daysAgo = [](double days) { return UnixTime{double(nowSeconds) - days * 86'400}; };

    Person unpinned = entry(device(1, u"ola"_s, 'A'), Person::State::added);
    Person warned = pinned(u"ola"_s, std::nullopt);
    warned.warning = Person::Warning::lookalike(u"Ola"_s);
    Person blank = entry(device(2, u"x"_s), Person::State::asking);
    blank.card.name = u"   "_s; // as a card written elsewhere may carry it
    // With a current handle, the former one shows after 3 days but not after 8. Without one, it
    // still shows after 400. A former name shows at 7 days, and is left out when it equals the
    // current name. A warning or a blank name gives "?" as the letter, and "ß" in upper case
    // becomes the two letters "SS".
    const std::pair<Person, PersonLabel> cases[] = {
        {unpinned, {u"ola"_s, KeyMark::text(bytesOf(filled(1))), std::nullopt, u"O"_s}},
        {pinned(u"ola"_s, std::nullopt), {u"@ola"_s, std::nullopt, u"Ola Nowak"_s, u"O"_s}},
        {pinned(u"ola2"_s, Pin::Former{std::nullopt, u"ola"_s, daysAgo(3)}),
         {u"@ola2"_s, std::nullopt, u"Ola Nowak · wcześniej @ola"_s, u"O"_s}},
        {pinned(u"ola2"_s, Pin::Former{std::nullopt, u"ola"_s, daysAgo(8)}),
         {u"@ola2"_s, std::nullopt, u"Ola Nowak"_s, u"O"_s}},
        {pinned(std::nullopt, Pin::Former{std::nullopt, u"ola"_s, daysAgo(400)}),
         {u"Ola Nowak"_s, olaMark, u"wcześniej @ola"_s, u"O"_s}},
        {pinned(std::nullopt, Pin::Former{u"Ola K"_s, std::nullopt, daysAgo(7)}),
         {u"Ola Nowak"_s, olaMark, u"wcześniej Ola K"_s, u"O"_s}},
        {pinned(std::nullopt, Pin::Former{u"Ola Nowak"_s, std::nullopt, daysAgo(1)}),
         {u"Ola Nowak"_s, olaMark, std::nullopt, u"O"_s}},
        {warned, {u"@ola"_s, std::nullopt, u"Ola Nowak"_s, u"?"_s}},
        {blank, {u"   "_s, KeyMark::text(bytesOf(filled(2))), std::nullopt, u"?"_s}},
        {entry(device(3, u"ßabc"_s), Person::State::asking),
         {u"ßabc"_s, KeyMark::text(bytesOf(filled(3))), std::nullopt, u"SS"_s}},
    };
    for (const auto& [person, label] : cases)
        EXPECT_EQ(person.label(now), label)
            << label.title.toStdString() << " " << label.subtitle.value_or(QString{}).toStdString();
}

TEST(PersonLabel, CardsShowOnlyWhatTheirProofHolds)
{
    const Someone ola;
    const DeviceCard card = ola.fullProof(device(1, u"Telefon"_s, 'A'), 1, u"Ola"_s, {}, u"ola"_s);
    EXPECT_EQ(PersonLabel::of(card, keys(), now), (PersonLabel{u"@ola"_s, std::nullopt, u"Ola"_s, u"O"_s}));
    // Without the directory's key the handle is unproven, so the title is the proven name and the
    // mark of the person key identifies them.
    EXPECT_EQ(PersonLabel::of(card, {}, now),
              (PersonLabel{u"Ola"_s, KeyMark::text(bytesOf(ola.key())), std::nullopt, u"O"_s}));
    DeviceCard broken = card;
    // The changed box breaks the proof, so neither its name nor its person key may appear; the
    // mark is now the device key's.
    broken.box = box('B');
    EXPECT_EQ(PersonLabel::of(broken, keys(), now),
              (PersonLabel{u"Telefon"_s, KeyMark::text(bytesOf(filled(1))), std::nullopt, u"T"_s}));
}

} // namespace
} // namespace plivok
