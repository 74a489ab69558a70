#pragma once

#include <QIcon>

namespace plivok {

/// The product's mark as a tray icon, in the installer's three looks: outlined and empty, outlined and
/// filled from the bottom by a fraction, and solid.
class MarkIcon {
public:
    [[nodiscard]] static QIcon outlined(double fill);
    [[nodiscard]] static QIcon solid();
};

} // namespace plivok
