#pragma once

#include <QString>

#include <array>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace plivok {

/// An enumeration opts in by declaring, next to itself, a `constexpr` function `rawValues(E)` that gives an
/// array of pairs (case, text) listing every case once, in declaration order. The texts are the case's
/// names in stored records and on the wire.
template <class E>
concept HasRawValues = std::is_enum_v<E> && requires { rawValues(E{}); };

/// Every case, in declaration order.
template <HasRawValues E>
constexpr auto allCases()
{
    constexpr auto table = rawValues(E{});
    std::array<E, table.size()> cases{};
    for (std::size_t i = 0; i < table.size(); ++i)
        cases[i] = table[i].first;
    return cases;
}

template <HasRawValues E>
constexpr std::string_view rawValue(E value)
{
    for (const auto& [which, text] : rawValues(E{}))
        if (which == value)
            return text;
    return {};
}

template <HasRawValues E>
QString rawText(E value)
{
    const auto text = rawValue(value);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

/// The case whose text is exactly `text`; nothing for any other text.
template <HasRawValues E>
constexpr std::optional<E> fromRawValue(std::string_view text)
{
    for (const auto& [which, name] : rawValues(E{}))
        if (name == text)
            return which;
    return std::nullopt;
}

template <HasRawValues E>
std::optional<E> fromRawText(QStringView text)
{
    return fromRawValue<E>(text.toUtf8().toStdString());
}

} // namespace plivok
