#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace plivok {

/// The looks of the tray icon: two cards, one behind the other.
struct IconState {
    enum class Look {
        idle,
        active,    ///< for a moment after a notice
        receiving, ///< a transfer fills the front card
        offer,     ///< something that could be sent is being dragged
        over,      ///< and it hovers over the icon
    };
    Look look = Look::idle;
    /// Receiving only: progress in half-percent steps, 0 to 200.
    int steps = 0;

    /// The receiving look for `fraction` done: a new look only every half percent.
    [[nodiscard]] static IconState receiving(double fraction);

    friend bool operator==(const IconState&, const IconState&) = default;
};

/// Draws the icon in each of its looks.
class StatusIcon {
public:
    /// The icon's edge in points.
    static constexpr int side = 18;

    /// The looks as the icon wears them: upside down while active or receiving, an outline while a
    /// drag is on offer.
    [[nodiscard]] static bool mirrored(const IconState& state);
    [[nodiscard]] static bool outlined(const IconState& state);
    [[nodiscard]] static std::optional<double> progress(const IconState& state);
    /// What a screen reader says of the icon.
    [[nodiscard]] static QString description(const IconState& state);

    /// Draws the cards into `target`, `colour` standing for the panel's ink.
    static void draw(QPainter& painter, const QRectF& target, const QColor& colour, bool mirrored, bool outlined,
                     std::optional<double> progress);
    /// The look as a picture `side` points square at `scale` device pixels per point.
    [[nodiscard]] static QImage image(const IconState& state, const QColor& colour, double scale);
};

} // namespace plivok
