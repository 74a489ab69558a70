#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <unicode/locid.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace plivok {

/// The interface language. Every text is written in Polish, and the Polish text is the key under which its
/// English form is found; this decides which of the two is shown, and in which locale numbers and dates are
/// written. Nothing is stored: the default is worked out once per process from the environment, and a later
/// change of it is seen only after a restart. Every call may come from any thread and never fails.
class Language {
public:
    enum Code : std::uint8_t { pl, en };

    constexpr Language(Code code) : code_(code) {}
    constexpr operator Code() const { return code_; }

    /// "pl" or "en".
    [[nodiscard]] QString rawValue() const;
    /// Exactly "pl" or "en", case included; nothing for any other text.
    static std::optional<Language> fromRawValue(QStringView raw);
    static constexpr std::array<Code, 2> allCases() { return {pl, en}; }

    /// The bound language of this thread, else the process's default.
    static Language current();
    /// The locale for texts and formatters: with a bound language, that language alone ("pl" or "en", no
    /// region); else the process's default locale.
    static icu::Locale locale();
    /// The language bound on this thread, if any.
    static std::optional<Language> override();

    /// Binds the language for the current thread while it lives (below).
    class Binding;

    /// The variables that gettext reads for the language of messages, as they stand in the environment.
    struct Environment {
        QString language;   // LANGUAGE: a colon-separated list of preferences
        QString lcAll;      // LC_ALL
        QString lcMessages; // LC_MESSAGES
        QString lang;       // LANG
        static Environment ofProcess();
    };

    /// What the process falls back to when nothing is bound (below).
    struct Defaults;
    static const Defaults& defaults();

    /// The languages that the string tables offer: "pl", "en".
    static QStringList localisations();
    /// The user's languages in gettext's order: LANGUAGE first (ignored under the C locale), then the locale
    /// of messages; each as a language code alone, such as "pl".
    static QStringList preferredLanguages(const Environment& environment);
    /// The locale of messages (LC_ALL, else LC_MESSAGES, else LANG) as an ICU locale; the root locale for C.
    static icu::Locale systemLocale(const Environment& environment);
    /// Those of `localisations` that the user prefers, best first.
    static QStringList preferredLocalisations(const QStringList& localisations, const QStringList& preferred);
    /// English whenever Polish or English is offered and Polish is not preferred first; Polish when preferred,
    /// or when neither is offered.
    static Language choose(const QStringList& localisations, const QStringList& preferredLocalisations);
    /// The system locale itself when it speaks `language`; else `language` with the system's region, if any.
    static icu::Locale defaultLocale(Language language, const icu::Locale& system);

private:
    Code code_;
};

/// Binds the language for the current thread while it lives, and restores what was bound before. Tasks of
/// one thread share it, so hold it only across code that does not suspend.
class Language::Binding {
public:
    explicit Binding(Language language);
    ~Binding();
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

private:
    std::optional<Language> previous_;
};

struct Language::Defaults {
    Language language;
    icu::Locale locale;
    static Defaults of(const Environment& environment);
};

inline size_t qHash(Language language, size_t seed = 0)
{
    return qHash(language.rawValue(), seed);
}

} // namespace plivok

template <>
struct std::hash<plivok::Language> {
    size_t operator()(plivok::Language language) const noexcept { return qHash(language); }
};
