#pragma once

#include <QRectF>

#include <optional>
#include <span>

namespace plivok {

/// Where the welcome panel hangs from the tray icon. Logical coordinates, y growing downwards.
struct WelcomePlacement {
    /// Room on either side of the card, for its shadow.
    static constexpr double sideRoom = 70;

    /// The panel: the card's column with 70 on either side, and room for the card's shadow.
    QRectF panel;
    /// From the panel's top edge to the card's.
    double top = 0;
    /// The icon's centre across the card, 0 to 1.
    double anchor = 0.5;
    double rise = 0;
    /// The card stands above the icon: the icon's panel is at the bottom of the screen.
    bool above = false;

    /// Hangs the card under the icon, or over it when the icon sits in the lower half of its screen, kept
    /// 8 inside the screen's `available` area (what panels leave free; the whole screen when not given),
    /// so its buttons can always be reached. A card taller than that area keeps its bottom, where the
    /// buttons are, on the screen and lets its top run off.
    [[nodiscard]] static WelcomePlacement place(const QRectF& icon, const QRectF& screen,
                                                std::optional<QRectF> available = std::nullopt);

    /// The first screen that meets the icon, else the primary one, else the icon itself.
    [[nodiscard]] static QRectF screenFor(const QRectF& icon, std::span<const QRectF> screens,
                                          std::optional<QRectF> primary);
    /// Where the icon is taken to be when nobody can tell: 260 from the screen's right, at its top.
    [[nodiscard]] static QRectF fallbackIcon(std::optional<QRectF> primary);
};

} // namespace plivok
