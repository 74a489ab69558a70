#pragma once

#include <QString>

#include <cstdint>

namespace plivok {

/// The Polish plural form for a count: one, few (2–4 except 12–14, also in larger numbers), many.
struct PolishCount {
    /// A copy, so that it outlives texts made for the call.
    [[nodiscard]] static QString form(std::int64_t count, const QString& one, const QString& few, const QString& many)
    {
        if (count == 1)
            return one;
        const std::int64_t units = count % 10;
        const std::int64_t tens = count % 100;
        if (units >= 2 && units <= 4 && (tens < 12 || tens > 14))
            return few;
        return many;
    }
    /// The count in plain digits, a space, then its form.
    [[nodiscard]] static QString phrase(std::int64_t count, const QString& one, const QString& few, const QString& many)
    {
        return QString::number(count) + u' ' + form(count, one, few, many);
    }
};

} // namespace plivok
