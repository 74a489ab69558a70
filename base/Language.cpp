/*
 * Settles whether the interface speaks Polish or English and which ICU locale goes with that. A
 * language bound on the current thread wins; otherwise the answer comes from defaults worked out
 * on first use from four environment variables. On that path the locale of messages and the
 * LANGUAGE list become language codes, these are matched against the offered localisations, the
 * best match picks the language, and the system's region is carried over into the locale.
 */
#include "base/Language.h"

#include <algorithm>

namespace plivok {

namespace {

thread_local std::optional<Language> bound;

// "pl_PL.UTF-8@euro" is the locale pl_PL; the character set and the modifier say nothing of the language.
QString withoutCodeset(const QString& posix)
{
    // The earlier of the two stops ends the name, whichever comes first; with neither, the whole
    // text is kept.
    auto end = posix.size();
    for (const QChar stop : {QChar('.'), QChar('@')}) {
        const auto at = posix.indexOf(stop);
        if (at >= 0 && at < end)
            end = at;
    }
    return posix.first(end);
}

QString languageCode(const QString& posix)
{
    const auto id = withoutCodeset(posix);
    const auto underscore = id.indexOf('_');
    return underscore < 0 ? id : id.first(underscore);
}

QString messagesLocale(const Language::Environment& environment)
{
    // An empty variable counts as unset, so the search moves on to the next one.
    for (const auto* value : {&environment.lcAll, &environment.lcMessages, &environment.lang}) {
        if (!value->isEmpty())
            return *value;
    }
    return QStringLiteral("C");
}

bool isPortableLocale(const QString& posix)
{
    return posix == u"C" || posix == u"POSIX" || posix.startsWith(u"C.");
}

} // namespace

QString Language::rawValue() const
{
    return code_ == en ? QStringLiteral("en") : QStringLiteral("pl");
}

std::optional<Language> Language::fromRawValue(QStringView raw)
{
    if (raw == u"pl")
        return Language{pl};
    if (raw == u"en")
        return Language{en};
    return std::nullopt;
}

Language Language::current()
{
    return bound ? *bound : defaults().language;
}

icu::Locale Language::locale()
{
    if (bound)
        return icu::Locale(bound->rawValue().toLatin1().constData());
    return defaults().locale;
}

std::optional<Language> Language::override()
{
    return bound;
}

Language::Binding::Binding(Language language) : previous_(bound)
{
    // previous_ has already copied the outer binding, so nested bindings must end in reverse order
    // of their making for each to restore the right one.
    bound = language;
}

Language::Binding::~Binding()
{
    bound = previous_;
}

Language::Environment Language::Environment::ofProcess()
{
    return {
        .language = qEnvironmentVariable("LANGUAGE"),
        .lcAll = qEnvironmentVariable("LC_ALL"),
        .lcMessages = qEnvironmentVariable("LC_MESSAGES"),
        .lang = qEnvironmentVariable("LANG"),
    };
}

Language::Defaults Language::Defaults::of(const Environment& environment)
{
    const auto offered = localisations();
    const auto language = choose(offered, preferredLocalisations(offered, preferredLanguages(environment)));
    return {language, defaultLocale(language, systemLocale(environment))};
}

const Language::Defaults& Language::defaults()
{
    // Initialised once even when several threads arrive together; all later calls share this
    // result.
    static const Defaults worked = Defaults::of(Environment::ofProcess());
    return worked;
}

QStringList Language::localisations()
{
    return {QStringLiteral("pl"), QStringLiteral("en")};
}

QStringList Language::preferredLanguages(const Environment& environment)
{
    const auto messages = messagesLocale(environment);
    if (isPortableLocale(messages))
        return {}; // gettext ignores LANGUAGE under the C locale, and C prefers no language
    QStringList languages;
    for (const auto& entry : environment.language.split(':', Qt::SkipEmptyParts))
        languages.append(languageCode(entry));
    languages.append(languageCode(messages));
    // An entry such as "@euro" leaves an empty code, which names no language.
    languages.removeAll(QString());
    return languages;
}

icu::Locale Language::systemLocale(const Environment& environment)
{
    const auto messages = messagesLocale(environment);
    if (isPortableLocale(messages))
        return icu::Locale::getRoot();
    const icu::Locale locale(withoutCodeset(messages).toLatin1().constData());
    return locale.isBogus() ? icu::Locale::getRoot() : locale;
}

QStringList Language::preferredLocalisations(const QStringList& localisations, const QStringList& preferred)
{
    QStringList chosen;
    // The user's order drives the outer loop, so it decides the order of the result; contains()
    // drops repeats, as from "en_US:en_GB".
    for (const auto& language : preferred) {
        for (const auto& offered : localisations) {
            if (languageCode(offered) == language && !chosen.contains(offered))
                chosen.append(offered);
        }
    }
    return chosen;
}

Language Language::choose(const QStringList& localisations, const QStringList& preferredLocalisations)
{
    const auto offers = [&](QStringView prefix) {
        return std::ranges::any_of(localisations, [&](const QString& entry) { return entry.startsWith(prefix); });
    };
    if (!offers(u"pl") && !offers(u"en"))
        return pl;
    // Languages were offered but the user wants none of them, as with a purely German list, or
    // stated no preference under the C locale.
    if (preferredLocalisations.isEmpty())
        return en;
    return preferredLocalisations.first().startsWith(u"pl") ? pl : en;
}

icu::Locale Language::defaultLocale(Language language, const icu::Locale& system)
{
    const auto raw = language.rawValue().toLatin1();
    if (raw == system.getLanguage())
        return system;
    // With LANGUAGE=en and LANG=pl_PL.UTF-8 the language is en and the system locale pl_PL, which
    // gives en_PL. The root locale has no country, so the language then stands alone.
    return icu::Locale(raw.constData(), system.getCountry());
}

} // namespace plivok
