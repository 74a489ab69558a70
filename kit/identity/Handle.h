#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace plivok {

/// @names: 3 to 20 of a–z, 0–9, "." and "_", starting with a letter, kept in lower case and without
/// the "@", which only display puts in front.
class Handle {
public:
    enum class Problem { length, characters };

    static constexpr qsizetype minLength = 3;
    static constexpr qsizetype maxLength = 20;

    /// Trimmed of white space at both ends, then without one leading "@".
    [[nodiscard]] static QString withoutAt(QStringView text);
    /// Nothing for a valid @name. Expects text already trimmed and lower-cased: capitals are refused.
    [[nodiscard]] static std::optional<Problem> problem(QStringView text);
    /// The problem of what was typed, without lower-casing it.
    [[nodiscard]] static std::optional<Problem> problemTyped(QStringView typed);
    /// The normal form of typed text, or nothing when it is no @name.
    [[nodiscard]] static std::optional<QString> parse(QStringView typed);
    /// True when the text is already an @name in normal form, as signed records must carry it.
    [[nodiscard]] static bool isNormal(QStringView text);
    /// An @name made from the first word of a display name, in plain ASCII, or nothing.
    [[nodiscard]] static std::optional<QString> normalize(QStringView freeText);

    /// Equal keys look alike: dots and underscores go, and look-alike letters fold together.
    [[nodiscard]] static QString lookalikeKey(QStringView handle);
    /// "0" to "o", "1" and "i" to "l", "m" to "rn", "w" to "vv"; everything else as it is.
    [[nodiscard]] static QString confusableFold(QStringView text);
};

} // namespace plivok
