/*
 * Turns a key and its values into the text to show. resolve() finds the entry by binary search,
 * takes the forms of the language, lets plural() pick one by the count, and has fill() put the
 * values in; each missing piece falls back, at last to the key itself. lookup() first converts
 * script values and then takes the same path. The only state kept between calls is the set of
 * plural rules, built once.
 */
#include "base/Strings.h"

#include <QMetaType>
#include <QVariant>

#include <unicode/plurrule.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace plivok {

namespace {

enum class Slot { text, count };

// The placeholder that starts at `at`, with its length.
std::optional<std::pair<Slot, qsizetype>> placeholderAt(QStringView format, qsizetype at)
{
    const auto rest = format.sliced(at);
    if (rest.startsWith(u"%@"))
        return std::pair{Slot::text, qsizetype(2)};
    if (rest.startsWith(u"%lld"))
        return std::pair{Slot::count, qsizetype(4)};
    return std::nullopt;
}

std::vector<Slot> placeholdersOf(QStringView format)
{
    std::vector<Slot> kinds;
    for (qsizetype i = 0; i < format.size();) {
        if (const auto found = placeholderAt(format, i)) {
            kinds.push_back(found->first);
            // Steps over the whole placeholder, so its own characters are not scanned again.
            i += found->second;
        } else {
            ++i;
        }
    }
    return kinds;
}

QString textOf(const TextArg& arg)
{
    if (const auto* number = std::get_if<qint64>(&arg))
        return QString::number(*number);
    return std::get<QString>(arg);
}

const icu::PluralRules& rulesOf(Language language)
{
    // Built on first use, which the language makes thread-safe for a local static, and only read
    // afterwards. The array is indexed by language.
    static const auto made = [] {
        std::array<std::unique_ptr<icu::PluralRules>, 2> rules;
        for (const auto code : Language::allCases()) {
            UErrorCode status = U_ZERO_ERROR;
            const icu::Locale locale(Language(code).rawValue().toLatin1().constData());
            rules[code].reset(icu::PluralRules::forLocale(locale, status));
            // An empty slot marks the failure, so the throw below comes when that language is
            // asked for, not while the set is built.
            if (U_FAILURE(status))
                rules[code].reset();
        }
        return rules;
    }();
    if (!made[language])
        throw std::runtime_error("no plural rules"); // a broken Unicode library
    return *made[language];
}

TextArg variantArg(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return TextArg{value.toLongLong()};
    case QMetaType::Double:
    case QMetaType::Float: {
        // Script numbers are doubles; one without a fraction is a count.
        const double number = value.toDouble();
        // The limit lies under 2^53, where doubles still hold every whole number, so the cast is
        // exact: 3.0 becomes the count 3, while 2.5 goes in as text.
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9.0e15)
            return TextArg{qint64(number)};
        return TextArg{value.toString()};
    }
    default:
        return TextArg{value.toString()};
    }
}

} // namespace

// The search relies on the table's order matching string_view's comparison, which takes bytes as
// unsigned: Polish letters sort after all ASCII. A table sorted by locale would make keys
// unfindable.
const StringEntry* findString(StringTable table, std::string_view key)
{
    const auto found =
        std::ranges::lower_bound(table, key, {}, [](const StringEntry& entry) { return std::string_view(entry.key); });
    // lower_bound gives the first entry not less than the key, which may be another key or the
    // end.
    return found != table.end() && std::string_view(found->key) == key ? &*found : nullptr;
}

Plural Strings::plural(Language language, qint64 count)
{
    // The rules look at the last digits only; a double holds every count below 10^15 exactly, and a larger
    // one keeps its last six digits above 10^15.
    constexpr qint64 exact = 1'000'000'000'000'000;
    // The lowest qint64 has no positive counterpart and abs would overflow, so the highest stands
    // in.
    const qint64 magnitude =
        count == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : std::abs(count);
    // For example 1'234'567'890'123'456'789 becomes 1'000'000'000'456'789, which keeps the ending
    // and is exact as a double.
    const double number = magnitude < exact ? double(magnitude) : double(exact + magnitude % 1'000'000);
    const auto keyword = rulesOf(language).select(number);
    static constexpr std::pair<const char16_t*, Plural> names[] = {
        {u"zero", Plural::zero}, {u"one", Plural::one},   {u"two", Plural::two},
        {u"few", Plural::few},   {u"many", Plural::many},
    };
    for (const auto& [name, plural] : names) {
        if (keyword == icu::UnicodeString(name))
            return plural;
    }
    return Plural::other;
}

QString Strings::fill(QStringView format, std::span<const TextArg> args)
{
    QString result;
    result.reserve(format.size());
    std::size_t next = 0;
    for (qsizetype i = 0; i < format.size();) {
        const auto found = placeholderAt(format, i);
        if (!found) {
            result.append(format[i]);
            ++i;
            continue;
        }
        // Values go by position and their kind is not compared with the placeholder. Each goes
        // straight into the result, which is never scanned: "%@ %lld" with the text "%lld" and 5
        // gives "%lld 5".
        if (next < args.size())
            result.append(textOf(args[next++]));
        else
            result.append(format.sliced(i, found->second));
        i += found->second;
    }
    return result;
}

QString Strings::resolve(StringTable table, std::string_view key, std::span<const TextArg> args, Language language)
{
    const auto keyText = QString::fromUtf8(key.data(), qsizetype(key.size()));
    const auto* entry = findString(table, key);
    const StringForms* forms = nullptr;
    // An entry without forms for the language counts as no entry, so the key is shown.
    if (entry && language == Language::en && entry->en.present())
        forms = &entry->en;
    else if (entry && language == Language::pl && entry->pl.present())
        forms = &entry->pl;
    if (!forms)
        return fill(keyText, args);

    const auto keyKinds = placeholdersOf(keyText);
    const auto counting = std::ranges::find(keyKinds, Slot::count);
    // The position among all placeholders is also the position in args: for "%@ ma %lld plików" it
    // is 1. Without a "%lld" it equals the number of placeholders.
    const auto countIndex = std::size_t(counting - keyKinds.begin());
    const char* chosen = nullptr;
    if (entry->counted && countIndex < args.size()) {
        if (const auto* count = std::get_if<qint64>(&args[countIndex]))
            chosen = forms->form(plural(language, *count));
    }
    // Reached for plain entries, for a count that is missing or came as text, and for a category
    // the entry has no form for.
    if (!chosen)
        chosen = forms->form(Plural::other);
    if (!chosen)
        return fill(keyText, args);

    const auto format = QString::fromUtf8(chosen);
    // Fewer placeholders than in the key means that the form dropped its count. For the key "%@:
    // %lld plików" with "A" and 5, a form "%@: files" has one against two, so 5 is taken out and
    // "A" fills the rest. Left in, a dropped count would shift later values by one.
    if (!entry->counted || counting == keyKinds.end() || placeholdersOf(format).size() == keyKinds.size())
        return fill(format, args);
    // The form leaves the count out: it shows only the words after it.
    std::vector<TextArg> rest(args.begin(), args.end());
    if (countIndex < rest.size())
        rest.erase(rest.begin() + std::ptrdiff_t(countIndex));
    return fill(format, rest);
}

QString Strings::lookup(const QString& key, const QVariantList& args)
{
    std::vector<TextArg> values;
    values.reserve(std::size_t(args.size()));
    for (const auto& arg : args)
        values.push_back(variantArg(arg));
    // Must be a named local: resolve() gets only a view into these bytes.
    const auto utf8 = key.toUtf8();
    return resolve(compiledStrings(), std::string_view(utf8.constData(), std::size_t(utf8.size())), values,
                   Language::current());
}

} // namespace plivok
