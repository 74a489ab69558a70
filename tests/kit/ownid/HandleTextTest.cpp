/*
 * Checks the sentences and button states shown while a person picks an @name. Each test binds a
 * language for its scope, because HandleText takes its wording from the bound language and not
 * from an argument. Status lines come from a NameCheck, the button from the typed text and the
 * current name, and error sentences from an exception pointer. Dates also need a time zone, which
 * the tests pass in so that the machine's own zone plays no part.
 */
#include "kit/ownid/HandleText.h"

#include "base/Language.h"
#include "kit/ownid/NameDirectoryError.h"

#include "tests/kit/ownid/OwnTesting.h"

#include <gtest/gtest.h>

#include <memory>

namespace plivok {
namespace {

using Case = NameCheck::Case;

std::unique_ptr<icu::TimeZone> zone(const char16_t* name)
{
    // ICU hands the new zone to the caller, so the pointer must own it. An unknown name gives
    // ICU's unknown zone, which acts as GMT, and not null.
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(icu::UnicodeString(name)));
}

TEST(HandleText, StatusLines)
{
    const Language::Binding polish{Language::pl};
    const std::pair<NameCheck, QString> rows[] = {
        {NameCheck::refused(Handle::Problem::length), u"Od 3 do 20 znaków"_qs},
        {NameCheck::refused(Handle::Problem::characters), u"Tylko litery a-z, cyfry, kropka i _"_qs},
        {NameCheck::of(Case::empty), u""_qs},
        {NameCheck::of(Case::checking), u""_qs},
        {NameCheck::of(Case::free), u"Wolna"_qs},
        {NameCheck::of(Case::taken), u"Zajęta"_qs},
        {NameCheck::of(Case::offline), u"Nie da się teraz sprawdzić"_qs},
    };
    for (const auto& [check, text] : rows) {
        EXPECT_EQ(HandleText::status(check), text);
        // Qt treats a null string as equal to an empty one, so the comparison above cannot tell
        // them apart.
        EXPECT_FALSE(HandleText::status(check).isNull());
    }
    // The newer binding takes effect although the Polish one is still in scope.
    const Language::Binding english{Language::en};
    EXPECT_EQ(HandleText::status(NameCheck::of(Case::taken)), u"Taken"_qs);
}

TEST(HandleText, ButtonNamesTheParsedNameAndOpensOnlyForAFreeNewOne)
{
    const Language::Binding polish{Language::pl};
    const std::optional<QString> none;
    const std::optional<QString> kot = u"kot"_qs;
    // The typed text is trimmed, loses its @ and is lowercased before it is shown. Text that does
    // not parse, such as the too short "ab", gives a general label, which still depends on whether
    // there is a name already.
    EXPECT_EQ(HandleText::actionTitle(u" @Kot ", none), u"Weź @kot"_qs);
    EXPECT_EQ(HandleText::actionTitle(u"lis", kot), u"Zmień na @lis"_qs);
    EXPECT_EQ(HandleText::actionTitle(u"ab", kot), u"Zmień nazwę"_qs);
    EXPECT_EQ(HandleText::actionTitle(u"ab", none), u"Weź nazwę"_qs);

    const NameCheck free = NameCheck::of(Case::free);
    struct Row {
        NameCheck check;
        bool busy, held;
        const char16_t* typed;
        std::optional<QString> current;
        bool enabled;
    };
    // Only the check, the two flags and the names together open the button. "@Kot" is the current
    // name once normalised, so a free result does not help, and "ab" stays closed because it does
    // not parse.
    const Row rows[] = {
        {free, false, false, u"@Lis", kot, true}, {free, false, false, u"@Kot", kot, false},
        {free, false, false, u"lis", none, true}, {NameCheck::of(Case::taken), false, false, u"lis", none, false},
        {free, true, false, u"lis", none, false}, {free, false, true, u"lis", none, false},
        {free, false, false, u"ab", none, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(HandleText::canSubmit(row.check, row.busy, row.held, row.typed, row.current), row.enabled)
            << QString::fromUtf16(row.typed).toStdString();
}

TEST(HandleText, ErrorSentences)
{
    const Language::Binding polish{Language::pl};
    const auto utc = zone(u"UTC");
    const auto sentence = [&](const std::exception_ptr& error, std::optional<WallTime> next = std::nullopt) {
        // Without a next date the sentence for tooSoon leaves out the day, as the two rows for it
        // below show.
        return HandleText::errorText(error, next, *utc);
    };
    const auto refused = [](NameDirectoryError::Case which) {
        return std::make_exception_ptr(NameDirectoryError(which));
    };
    using E = NameDirectoryError::Case;
    EXPECT_EQ(sentence(refused(E::taken)), u"Zajęta"_qs);
    EXPECT_EQ(sentence(refused(E::rateLimited)), u"Za dużo prób. Spróbuj za chwilę."_qs);
    EXPECT_EQ(sentence(refused(E::tooSoon)), u"Za wcześnie na zmianę nazwy."_qs);
    EXPECT_EQ(sentence(refused(E::tooSoon), test::at(1'772'622'000)), u"Nazwę zmienisz znowu 4 marca."_qs);
    EXPECT_EQ(sentence(refused(E::hasName)), u"To konto ma już inną nazwę."_qs);
    EXPECT_EQ(sentence(refused(E::badName)), u"Tylko litery a-z, cyfry, kropka i _"_qs);
    // Everything without a sentence of its own shares the general one. The thrown int is not a
    // std::exception, so catching only that type would let it escape.
    for (const auto& other : {refused(E::notFound), refused(E::stale), refused(E::unavailable),
                              std::make_exception_ptr(std::runtime_error("x")), std::make_exception_ptr(7)})
        EXPECT_EQ(sentence(other), u"Nie udało się. Spróbuj za chwilę."_qs);
}

TEST(HandleText, TheDayIsTheOneOfTheGivenZone)
{
    // 2026-03-04 11:00 UTC: already the 5th in Auckland, still the 4th in Los Angeles.
    const WallTime instant = test::at(1'772'622'000);
    const auto auckland = zone(u"Pacific/Auckland");
    const auto angeles = zone(u"America/Los_Angeles");
    {
        // The block ends the Polish binding before the English one starts.
        const Language::Binding polish{Language::pl};
        // Auckland is 13 hours ahead of UTC in early March, so 11:00 is exactly midnight on the
        // 5th there.
        EXPECT_EQ(HandleText::dayText(instant, *auckland), u"5 marca"_qs);
        EXPECT_EQ(HandleText::nextChangeText(instant, *angeles), u"Nazwę zmienisz znowu 4 marca."_qs);
    }
    const Language::Binding english{Language::en};
    EXPECT_EQ(HandleText::dayText(instant, *auckland), u"March 5"_qs);
    EXPECT_EQ(HandleText::nextChangeText(instant, *angeles), u"You can change your name again on March 4."_qs);
}

} // namespace
} // namespace plivok
