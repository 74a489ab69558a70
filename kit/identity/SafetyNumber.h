#pragma once

#include <QByteArrayView>
#include <QStringList>

namespace plivok {

/// Thirty digits that two people compare to know they hold each other's real keys. Both sides get the
/// same six groups of five, whichever of them computes.
class SafetyNumber {
public:
    [[nodiscard]] static QStringList digits(QByteArrayView a, QByteArrayView b);
};

} // namespace plivok
