#include "app/welcome/WelcomePlacement.h"

#include "app/ui/Look.h"

#include <algorithm>

namespace plivok {

namespace {
constexpr double margin = 8;
constexpr double shadowRoom = 130;
} // namespace

WelcomePlacement WelcomePlacement::place(const QRectF& icon, const QRectF& screen, std::optional<QRectF> available)
{
    const QRectF room = available.value_or(screen);
    const double width = look::cardWidth;
    const double midX = icon.center().x();
    double x = midX - width / 2;
    if (x < room.left() + margin)
        x = room.left() + margin;
    if (x > room.right() - width - margin)
        x = room.right() - width - margin; // on a very narrow screen the right margin wins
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

    // A panel (or a short screen) would hide the card's far end and its buttons: slide the card back
    // into the free area, the bottom winning when it cannot fit, and let it fly the longer way home.
    const double cardTop = placement.panel.top() + placement.top;
    double shift = 0;
    if (cardTop < room.top() + margin)
        shift = room.top() + margin - cardTop;
    if (cardTop + shift + look::cardHeight > room.bottom() - margin)
        shift = room.bottom() - margin - look::cardHeight - cardTop;
    placement.panel.translate(0, shift);
    placement.rise += above ? -shift : shift;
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
