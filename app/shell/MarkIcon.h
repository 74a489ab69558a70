#pragma once

#include <QIcon>

namespace plivok {

/// The tray icon's cards, upside down as while something arrives, in the installer's three looks:
/// outlined and empty, outlined and filled from the bottom by a fraction, and solid.
class MarkIcon {
public:
    [[nodiscard]] static QIcon outlined(double fill);
    [[nodiscard]] static QIcon solid();
};

} // namespace plivok
