#pragma once

#include "base/Language.h"
#include "base/StringTable.h"

#include <QString>
#include <QStringView>
#include <QVariantList>

#include <array>
#include <concepts>
#include <span>
#include <string_view>
#include <type_traits>
#include <variant>

namespace plivok {

/// A value put into a text: a text for "%@", a whole number for "%lld".
using TextArg = std::variant<QString, qint64>;

/// Texts of the interface, looked up by their Polish wording.
///
/// A text with values is keyed by its Polish literal pieces with "%@" where a text goes and "%lld" where a
/// number goes. In English the table's entry is shown, in Polish the key, and the Polish key itself where
/// no English entry exists. A counted entry has one form per plural category, chosen by the number of the
/// key's first "%lld"; its forms may leave that number out (the caller then shows it before the words).
/// Values are put in one pass, so a value that holds "%@" or "%1" stays as it is. Every call may come from
/// any thread.
class Strings {
public:
    /// `key` in `language` from `table`, its placeholders filled with `args` in order.
    static QString resolve(StringTable table, std::string_view key, std::span<const TextArg> args, Language language);

    /// The lookup for the interface's script: the same as `tx`, with the values as the script passes them.
    /// Whole numbers (and numbers without a fraction) are counts; anything else goes in as its text.
    static QString lookup(const QString& key, const QVariantList& args);

    /// `format` with its "%@" and "%lld" replaced by `args` in order, in one pass; any other "%" stays.
    /// A placeholder without a value stays as it is.
    static QString fill(QStringView format, std::span<const TextArg> args);

    /// The plural category of `count` in `language`.
    static Plural plural(Language language, qint64 count);
};

namespace detail {

template <class A>
constexpr bool isCount =
    std::is_integral_v<A> && !std::same_as<A, bool> && !std::same_as<A, char> && !std::same_as<A, char8_t>
    && !std::same_as<A, char16_t> && !std::same_as<A, char32_t> && !std::same_as<A, wchar_t>;

void placeholdersDoNotMatchTheValues(); // not constexpr: calling it stops the compilation

template <class A>
TextArg textArg(const A& value)
{
    if constexpr (isCount<A>)
        return qint64(value);
    else if constexpr (std::is_convertible_v<const A&, const char*>)
        return QString::fromUtf8(value);
    else if constexpr (std::same_as<A, QStringView>)
        return value.toString();
    else
        return QString(value);
}

} // namespace detail

/// A key written in the code. Its placeholders must agree with the values passed: a compile-time check.
template <class... A>
struct TextKey {
    std::string_view text;

    template <std::size_t N>
    consteval TextKey(const char (&literal)[N]) : text(literal, N - 1)
    {
        constexpr bool counts[] = {detail::isCount<A>..., false};
        std::size_t next = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto rest = text.substr(i);
            bool count = false;
            if (rest.starts_with("%lld"))
                count = true;
            else if (!rest.starts_with("%@"))
                continue;
            if (next >= sizeof...(A) || counts[next] != count)
                detail::placeholdersDoNotMatchTheValues();
            ++next;
        }
        if (next != sizeof...(A))
            detail::placeholdersDoNotMatchTheValues();
    }
};

/// The interface text of `key` in the current language, with `args` in its placeholders:
/// `tx("Wysłano %lld plików do %@", count, name)`. The key is a literal, so the tables' check finds it.
template <class... A>
QString tx(TextKey<std::decay_t<A>...> key, const A&... args)
{
    const std::array<TextArg, sizeof...(A)> values{detail::textArg(args)...};
    return Strings::resolve(compiledStrings(), key.text, values, Language::current());
}

} // namespace plivok
