#pragma once

#include <QPointF>
#include <QSizeF>

namespace plivok {

/// The four numbers the bead under the icon is drawn from, each about 0 to 1; springs carry them a
/// little past their ends.
struct DripShape {
    double emerge = 0; ///< how far the bead has come out of the icon
    double fill = 0;   ///< how full the hanging bead is: the progress of a transfer
    double fall = 0;   ///< how far it has fallen from the icon to the notice's row
    double bump = 0;   ///< a short pulse when a notice replaces another

    friend bool operator==(const DripShape&, const DripShape&) = default;
};

/// A view placed by its centre, with its size, and how opaque it is.
struct DripPlace {
    QPointF centre;
    QSizeF size;
    double opacity = 1;
    /// Moved by this after placing, as the words slide out.
    QPointF offset;
};

/// Where the parts of the arrival drip go, in the panel's points, with y growing downwards from the
/// edge under the icon. Every frame of every motion is one of these closed forms of the drip's
/// numbers, so the panel only animates numbers.
namespace DripGeometry {

inline constexpr QSizeF panelSize{414, 128};
/// The bead at full size, and the smallest the words' pill may be.
inline constexpr double beadSide = 56;
/// The words are laid out at most this wide, and wrap beyond.
inline constexpr double wordsLimit = 300;

/// The vertical centre of the notice's row for words of `pill` size.
[[nodiscard]] double row(QSizeF pill);
/// The bead (`inked` false) or the face inside it (`inked` true, fading in as it falls).
[[nodiscard]] DripPlace bead(const DripShape& shape, double row, double anchor, bool inked);
/// The neck that joins a hanging bead to the icon; vanishes as the bead falls.
[[nodiscard]] DripPlace neck(const DripShape& shape, double anchor);
/// The pill that flows out of the bead sideways, towards `toward` (+1 right, -1 left).
[[nodiscard]] DripPlace pill(double ooze, QSizeF size, double anchor, double toward);
/// The words on the pill.
[[nodiscard]] DripPlace words(double ooze, QSizeF size, double anchor, double toward);

/// The size the pill takes for words measured at `measured`: never below the bead.
[[nodiscard]] QSizeF pillFor(QSizeF measured);

} // namespace DripGeometry

} // namespace plivok
