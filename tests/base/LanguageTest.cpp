/*
 * Checks how the program's language and ICU locale are chosen and how a choice can be overridden
 * for a while. Tables cover the separate steps: reading a raw value, choosing from offered and
 * preferred languages, adapting the system locale, and interpreting the environment variables. The
 * last test covers scoped bindings, which nest and belong to one thread.
 */
#include "base/Language.h"

#include "tests/base/TextPrinting.h"

#include <gtest/gtest.h>

#include <QHash>

#include <thread>

using namespace plivok;

namespace {

// Gives the full ICU identifier, keywords included, as text that compares by value and prints
// readably on failure.
std::string name(const icu::Locale& locale)
{
    return locale.getName();
}

} // namespace

TEST(Language, ReadsOnlyItsExactRawValues)
{
    // Matching is exact: neither case nor a region suffix is forgiven.
    const std::pair<QString, std::optional<Language>> cases[] = {
        {"pl", Language::pl},      {"en", Language::en}, {"PL", std::nullopt},
        {"english", std::nullopt}, {"", std::nullopt},   {"pl_PL", std::nullopt},
    };
    for (const auto& [raw, language] : cases)
        EXPECT_EQ(Language::fromRawValue(raw), language) << raw;
    EXPECT_EQ(Language(Language::pl).rawValue(), "pl");
    EXPECT_EQ(Language(Language::en).rawValue(), "en");
    EXPECT_EQ(Language::allCases(), (std::array{Language::pl, Language::en}));
    // The hash equals that of the raw text under the same seed, here 7.
    EXPECT_EQ(qHash(Language(Language::en), 7), qHash(QStringLiteral("en"), 7));
}

TEST(Language, SpeaksEnglishUnlessPolishIsPreferredOrNeitherIsOffered)
{
    struct Case {
        QStringList localisations;
        QStringList preferred;
        Language chosen;
    };
    // Polish wins when neither language is offered, even if English is preferred, as in the first
    // row. When both are offered the order of preference decides: "en-GB" before "pl" gives
    // English. With English offered and no preference stated, English is used.
    const Case cases[] = {
        {{"Base", "de"}, {"en"}, Language::pl},
        {{"Base", "de"}, {}, Language::pl},
        {{"en", "pl"}, {"pl-PL"}, Language::pl},
        {{"en", "pl"}, {"en-GB"}, Language::en},
        {{"en", "pl"}, {"en-GB", "pl"}, Language::en},
        {{"en"}, {}, Language::en},
        {{"pl"}, {"pl"}, Language::pl},
    };
    for (const auto& [localisations, preferred, chosen] : cases)
        EXPECT_EQ(Language::choose(localisations, preferred), chosen)
            << localisations.join(' ') << " / " << preferred.join(' ');
}

TEST(Language, KeepsTheSystemLocaleOnlyWhenItSpeaksTheLanguage)
{
    // A system locale in the chosen language is kept whole, with its calendar and digits.
    // Otherwise only its region is carried over: de_AT becomes pl_AT, while a bare "de" has no
    // region to give and leaves "pl".
    const std::tuple<Language, const char*, const char*> cases[] = {
        {Language::pl, "pl_PL", "pl_PL"},
        {Language::pl, "pl_PL@calendar=buddhist;numbers=arab", "pl_PL@calendar=buddhist;numbers=arab"},
        {Language::pl, "de_AT", "pl_AT"},
        {Language::pl, "de", "pl"},
        {Language::en, "de_DE", "en_DE"},
        {Language::en, "en_GB", "en_GB"},
        {Language::en, "", "en"},
    };
    for (const auto& [language, system, expected] : cases)
        EXPECT_EQ(name(Language::defaultLocale(language, icu::Locale(system))), expected) << system;
}

TEST(Language, FollowsTheEnvironmentInGettextsOrder)
{
    struct Case {
        Language::Environment environment;
        Language language;
        const char* locale;
    };
    // The language comes from the LANGUAGE list first, then from lcAll, lcMessages and lang in
    // that order, but the region comes from the locale variable. So "de:en_GB:pl" with pl_PL skips
    // de, takes en and ends as en_PL, not en_GB. Encoding and modifier are dropped. The designated
    // initialisers must follow the declaration order of the members.
    const Case cases[] = {
        {{.lang = "pl_PL.UTF-8"}, Language::pl, "pl_PL"},
        {{.lang = "de_AT.UTF-8"}, Language::en, "en_AT"},
        {{.lang = "en_GB.UTF-8"}, Language::en, "en_GB"},
        {{.language = "pl:en", .lang = "en_US.UTF-8"}, Language::pl, "pl_US"},
        {{.language = "de:en_GB:pl", .lang = "pl_PL.UTF-8"}, Language::en, "en_PL"},
        {{.lcMessages = "pl_PL.UTF-8", .lang = "en_GB.UTF-8"}, Language::pl, "pl_PL"},
        {{.lcAll = "en_IE.UTF-8", .lcMessages = "pl_PL.UTF-8"}, Language::en, "en_IE"},
        {{.lcAll = "pl_PL.ISO-8859-2@euro"}, Language::pl, "pl_PL"},
        {{.language = "pl", .lcAll = "C"}, Language::en, "en"}, // gettext ignores LANGUAGE under C
        {{.language = "pl", .lang = "C.UTF-8"}, Language::en, "en"},
        {{}, Language::en, "en"},
    };
    for (const auto& [environment, language, locale] : cases) {
        const auto defaults = Language::Defaults::of(environment);
        EXPECT_EQ(defaults.language, language) << environment.language << " " << environment.lcAll << " "
                                               << environment.lcMessages << " " << environment.lang;
        EXPECT_EQ(name(defaults.locale), locale) << environment.lang;
    }
}

TEST(Language, ABindingHoldsOnItsOwnThreadWhileItLives)
{
    // The defaults depend on the machine, so they are recorded here and compared at the end
    // instead of being assumed.
    const auto before = Language::current();
    const auto beforeLocale = name(Language::locale());
    EXPECT_EQ(Language::override(), std::nullopt);
    {
        const Language::Binding english{Language::en};
        EXPECT_EQ(Language::current(), Language::en);
        EXPECT_EQ(name(Language::locale()), "en");
        EXPECT_EQ(Language::override(), Language::en);
        {
            // The inner binding hides the outer one, and its destructor must bring English back,
            // not the default.
            const Language::Binding polish{Language::pl};
            EXPECT_EQ(Language::current(), Language::pl);
            EXPECT_EQ(name(Language::locale()), "pl");
        }
        EXPECT_EQ(Language::current(), Language::en);

        std::optional<Language> elsewhere;
        std::thread other([&] { elsewhere = Language::override(); });
        // Joining before the read avoids a data race on elsewhere, and the English binding is
        // still alive while the other thread looks.
        other.join();
        EXPECT_EQ(elsewhere, std::nullopt);
    }
    EXPECT_EQ(Language::override(), std::nullopt);
    EXPECT_EQ(Language::current(), before);
    EXPECT_EQ(name(Language::locale()), beforeLocale);
}
