#pragma once

#include <QString>
#include <QStringView>

#include <map>

namespace plivok {

/// The look-alike form of a display name: two names with the same skeleton are near enough to fool a
/// reader, whatever script or accents they are written in.
class NameSkeleton {
public:
    /// Letters of other scripts, each with the Latin letter it passes for.
    [[nodiscard]] static const std::map<char32_t, char32_t>& lookalikes();

    [[nodiscard]] static QString skeleton(QStringView name);
};

} // namespace plivok
