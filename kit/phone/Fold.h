#pragma once

#include <QRectF>
#include <QSizeF>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace plivok {

/// An image much taller or wider than its area, shown folded: cut into 2 to 8 strips laid side by side
/// (or one under another), each drawn much larger than the whole could be. Where the image has a plain
/// background the cuts go into blank bands between the content; otherwise the strips are equal.
///
/// Use: `plan` whether and how far to fold, measure a `Profile`, choose `Breaks`, lay the pieces out with
/// the constructor, and draw each fold in `edgeColor`. Source rectangles are fractions of the image from
/// its top left; frames are in the area's units, y down.
struct Fold {
    enum class Axis {
        rows,    ///< vertical strips laid one under another; each cut is a vertical line
        columns, ///< horizontal strips laid side by side; each cut is a horizontal line
    };

    struct Plan {
        Axis axis = Axis::columns;
        int pieces = 2;
        friend bool operator==(const Plan&, const Plan&) = default;
    };

    struct Piece {
        QRectF source; ///< fractions of the image
        QRectF frame;  ///< where it is drawn
        friend bool operator==(const Piece&, const Piece&) = default;
    };

    /// Decoded pixels: 8-bit red, green, blue and alpha (not premultiplied), rows `stride` bytes apart.
    struct Image {
        std::span<const std::uint8_t> pixels;
        int width = 0;
        int height = 0;
        std::size_t stride = 0;
    };

    struct Color {
        double red = 0; ///< sRGB, 0 … 1
        double green = 0;
        double blue = 0;
        double alpha = 1;
        friend bool operator==(const Color&, const Color&) = default;
    };

    /// How much each line across the cut direction differs from the background, in grey levels 0 … 255.
    struct Profile {
        /// Lines × samples grey bytes at most; a larger profile cannot be made and comes out empty.
        static constexpr std::int64_t mostBytes = 4096 * 4096;
        static constexpr int mostLines = 4096;

        Profile() = default;
        /// `samples` grey values across each line, the image squeezed when it would need more than 4096 lines.
        /// Empty, without a plain background, for an empty or inconsistent image or too many samples.
        Profile(const Image& image, Axis axis, int samples);
        Profile(std::vector<float> busyness, bool plainBackground)
            : busyness(std::move(busyness)), plainBackground(plainBackground)
        {
        }

        std::vector<float> busyness;
        bool plainBackground = false;
        friend bool operator==(const Profile&, const Profile&) = default;
    };

    struct Breaks {
        /// Into blank bands on a plain background, else equal strips; `samples` as given to the profile.
        Breaks(const Profile& profile, int pieces, int samples);
        Breaks(std::vector<double> cuts, bool onPaper) : cuts(std::move(cuts)), onPaper(onPaper) {}
        /// The blank-band search whatever the background; equal strips when the bands do not allow it.
        [[nodiscard]] static Breaks find(std::span<const float> busyness, int pieces, int samples);

        std::vector<double> cuts; ///< fractions of the length, from 0 to 1 ascending
        bool onPaper = false;     ///< placed into blank bands
        friend bool operator==(const Breaks&, const Breaks&) = default;
    };

    static constexpr double gap = 5;
    /// An image narrower than this share of the area's width is folded.
    static constexpr double narrow = 2.0 / 7;
    static constexpr int maxPieces = 8;
    /// The highest busyness of a blank line.
    static constexpr float quiet = 6;

    /// Whether to fold an image of `aspect` (width ÷ height) in `area`, along which axis and into how many.
    [[nodiscard]] static std::optional<Plan> plan(double aspect, QSizeF area, double gap);
    /// The layout: one piece filling the area for an unusable aspect or area, one fitted piece when the
    /// image is not folded, else the planned strips cut at `cuts` when they suit the plan, else equally.
    Fold(std::optional<double> aspect, const std::optional<std::vector<double>>& cuts, QSizeF area, double gap);
    /// j ÷ n for j = 0 … n.
    [[nodiscard]] static std::vector<double> evenCuts(int n);
    /// The shorter side of the first piece's frame; 0 without pieces.
    [[nodiscard]] double thickness() const;
    /// The dominant colour along the cut at `position` (strictly between 0 and 1), opaque.
    [[nodiscard]] static std::optional<Color> edgeColor(const Image& image, Axis axis, double position);

    std::optional<Axis> axis; ///< nothing when not folded
    QSizeF card;              ///< all pieces with their gaps
    std::vector<Piece> pieces;
    QSizeF whole; ///< the unfolded image at the pieces' scale

    friend bool operator==(const Fold&, const Fold&) = default;
};

} // namespace plivok
