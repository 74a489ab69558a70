#pragma once

#include <QByteArrayView>

namespace plivok {

/// Comparison of secret values whose time does not depend on where they differ.
class ConstantTime {
public:
    /// True when both hold the same bytes. Lengths are not secret: unequal lengths give false at once.
    [[nodiscard]] static bool equal(QByteArrayView a, QByteArrayView b) noexcept;
};

} // namespace plivok
