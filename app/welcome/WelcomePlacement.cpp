#include "app/welcome/WelcomePlacement.h"

#include "app/ui/Look.h"

#include <algorithm>

namespace plivok {

namespace {
constexpr double margin = 8;
constexpr double shadowRoom = 130;
} // namespace

WelcomePlacement WelcomePlacement::place(const QRectF& icon, const QRectF& screen)
{
    const double width = look::cardWidth;
    const double midX = icon.center().x();
    double x = midX - width / 2;
    if (x < screen.left() + margin)
        x = screen.left() + margin;
    if (x > screen.right() - width - margin)
        x = screen.right() - width - margin; // on a very narrow screen the right margin wins
    const double top = icon.height() + margin;
    const double height = look::cardHeight + top + shadowRoom;
    const bool above = icon.center().y() > screen.center().y();

    WelcomePlacement placement;
    placement.above = above;
    placement.anchor = std::clamp((midX - x) / width, 0.0, 1.0);
    placement.rise = icon.height() * 0.5 + margin;
    if (above) {
        // Mirrored: the panel's bottom edge is level with the icon's, the card ends `top` above it.
        placement.panel = QRectF{x - sideRoom, icon.bottom() - height, width + 2 * sideRoom, height};
        placement.top = height - top - look::cardHeight;
    } else {
        placement.panel = QRectF{x - sideRoom, icon.top(), width + 2 * sideRoom, height};
        placement.top = top;
    }
    return placement;
}

QRectF WelcomePlacement::screenFor(const QRectF& icon, std::span<const QRectF> screens, std::optional<QRectF> primary)
{
    for (const auto& screen : screens)
        if (screen.intersects(icon))
            return screen;
    return primary.value_or(icon);
}

QRectF WelcomePlacement::fallbackIcon(std::optional<QRectF> primary)
{
    const auto screen = primary.value_or(QRectF{0, 0, 1512, 982});
    return {screen.right() - 260, screen.top(), 30, 30};
}

} // namespace plivok
