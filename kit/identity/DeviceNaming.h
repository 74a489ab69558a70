#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <set>

namespace plivok {

/// The names under which paired phones and tablets are listed: clean, more than the bare model, and
/// different from every other paired device's.
class DeviceNaming {
public:
    static constexpr qsizetype maxLength = 64;

    /// Blanks of every kind become single spaces, invisible characters go, at most 64 characters.
    /// Nothing when nothing is left or only the model itself is.
    [[nodiscard]] static std::optional<QString> cleaned(const std::optional<QString>& proposed, QStringView generic);

    /// The preferred name, else the fallback, numbered " 2", " 3", ... until no other device has it. A
    /// current name that is the base or a numbered form of it stays while it is free, so names do not
    /// shift when another device goes.
    [[nodiscard]] static QString unique(const std::optional<QString>& preferred, const QString& fallback,
                                        const std::optional<QString>& current, const std::set<QString>& taken);

    /// "iPhone 2", "iPhone 15"; not "iPhone 1", "iPhone 02", "iPhone +2" or "iPhone 2a".
    [[nodiscard]] static bool isNumberedForm(QStringView text, QStringView base);
};

} // namespace plivok
