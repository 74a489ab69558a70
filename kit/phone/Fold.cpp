/*
 * Lays out a picture that would look thin in its area as several strips, and picks a colour for
 * the edge of a cut. plan decides whether folding pays, along which axis and in how many pieces;
 * the constructor then turns the cuts into source rectangles in fractions of the picture and
 * frames in the card's coordinates. When folding is ruled out, a single piece stands for the whole
 * picture. edgeColor works on pixels alone and uses none of the layout.
 */
#include "kit/phone/Fold.h"

#include "kit/phone/FoldPixels.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace plivok {

namespace {

/// Cuts suit a fold of `pieces` when they run strictly upward from exactly 0 to exactly 1 in at most
/// that many pieces, and at least two.
bool validCuts(const std::vector<double>& cuts, int pieces)
{
    // For three pieces {0, 0.4, 1} passes and makes two, while {0, 0.5, 0.5, 1} fails on the equal
    // neighbours.
    if (cuts.size() < 3 || cuts.size() > std::size_t(pieces) + 1 || cuts.front() != 0 || cuts.back() != 1)
        return false;
    return std::ranges::adjacent_find(cuts, std::ranges::greater_equal{}) == cuts.end();
}

QSizeF fitted(double aspect, QSizeF area)
{
    const double w = area.width();
    const double h = area.height();
    return aspect > w / h ? QSizeF(w, w / aspect) : QSizeF(h * aspect, h);
}

} // namespace

std::optional<Fold::Plan> Fold::plan(double aspect, QSizeF area, double gap)
{
    const double w = area.width();
    const double h = area.height();
    const double fit = aspect > w / h ? w / aspect : aspect * h;
    if (!(narrow * w > fit))
        return std::nullopt;
    const Axis axis = aspect <= w / h ? Axis::columns : Axis::rows;
    std::array<double, maxPieces + 1> size{};
    double best = 0;
    for (int i = 2; i <= maxPieces; ++i) {
        // Each size is the smaller of what the gaps leave and what the full extent of the area
        // across the strips allows. For aspect 4, area 400 by 800 and gap 10, two pieces give
        // min(395, 200) = 200 and three give min(260, 300) = 260.
        size[i] = axis == Axis::rows ? std::min((h - (i - 1) * gap) / i, i * w / aspect)
                                     : std::min(i * aspect * h, (w - (i - 1) * gap) / i);
        best = i == 2 ? size[i] : std::max(best, size[i]);
    }
    if (!(best > fit))
        return std::nullopt;
    // The fewest pieces within 15 percent of the best win: with sizes 200 and 260 the bar is 221,
    // so three are taken.
    for (int i = 2; i <= maxPieces; ++i)
        if (size[i] >= 0.85 * best)
            return Plan{axis, i};
    return std::nullopt;
}

Fold::Fold(std::optional<double> aspect, const std::optional<std::vector<double>>& cuts, QSizeF area, double gap)
{
    const double w = area.width();
    const double h = area.height();
    if (!aspect || !std::isfinite(*aspect) || !(*aspect > 0) || !(w > 0) || !(h > 0)) {
        card = whole = area;
        pieces = {{{0, 0, 1, 1}, {0, 0, w, h}}};
        return;
    }
    const double a = *aspect;
    const auto planned = plan(a, area, gap);
    if (!planned) {
        card = whole = fitted(a, area);
        pieces = {{{0, 0, 1, 1}, {0, 0, card.width(), card.height()}}};
        return;
    }
    axis = planned->axis;
    const std::vector<double> used = cuts && validCuts(*cuts, planned->pieces) ? *cuts : evenCuts(planned->pieces);
    // Counted from the cuts in use, which may make fewer pieces than planned.
    const auto k = std::ssize(used) - 1;
    const double totalGap = double(k - 1) * gap;
    double maxF = 0;
    for (std::ptrdiff_t i = 0; i < k; ++i)
        maxF = std::max(maxF, used[i + 1] - used[i]);
    if (axis == Axis::columns) {
        const double pw = std::min(h / (maxF / a), (w - totalGap) / double(k));
        for (std::ptrdiff_t i = 0; i < k; ++i) {
            const double f = used[i + 1] - used[i];
            pieces.push_back({{0, used[i], 1, f}, {double(i) * (pw + gap), 0, pw, f / a * pw}});
        }
        card = {totalGap + double(k) * pw, maxF / a * pw};
        whole = {pw, pw / a};
    } else {
        // The largest share limits the scale for all. With aspect 4, area 400 by 800, gap 10 and
        // cuts 0, 0.4, 1, ph is min(395, 400 / 2.4) = 166.7 and the pieces are 266.7 and 400 wide.
        const double ph = std::min((h - totalGap) / double(k), w / (maxF * a));
        for (std::ptrdiff_t i = 0; i < k; ++i) {
            const double f = used[i + 1] - used[i];
            pieces.push_back({{used[i], 0, f, 1}, {0, double(i) * (ph + gap), f * a * ph, ph}});
        }
        card = {maxF * a * ph, totalGap + double(k) * ph};
        whole = {a * ph, ph};
    }
}

std::vector<double> Fold::evenCuts(int n)
{
    n = std::max(n, 1);
    std::vector<double> cuts;
    cuts.reserve(std::size_t(n) + 1);
    for (int j = 0; j <= n; ++j)
        cuts.push_back(double(j) / n);
    return cuts;
}

double Fold::thickness() const
{
    if (pieces.empty())
        return 0;
    const QRectF& frame = pieces.front().frame;
    return std::min(frame.width(), frame.height());
}

std::optional<Fold::Color> Fold::edgeColor(const Image& image, Axis axis, double position)
{
    if (!FoldPixels::consistent(image) || !(position > 0 && position < 1))
        return std::nullopt;
    const bool rows = axis == Axis::rows;
    const int length = rows ? image.width : image.height;
    const int line = std::clamp(int(std::round(position * length)) - 1, 0, length - 1);
    const int count = rows ? image.height : image.width;

    struct Bin {
        std::int64_t count = 0;
        std::int64_t red = 0;
        std::int64_t green = 0;
        std::int64_t blue = 0;
    };
    std::array<Bin, 32> bins{};
    for (int i = 0; i < count; ++i) {
        const auto [r, g, b] = FoldPixels::premultiplied(image, rows ? line : i, rows ? i : line);
        // A mean of up to 255 falls into one of 32 bins; (200, 100, 60) has mean 120 and goes to
        // bin 15.
        Bin& bin = bins[(r + g + b) / 3 / 8];
        ++bin.count;
        bin.red += r;
        bin.green += g;
        bin.blue += b;
    }
    // The first of equally full bins wins, which is the darker one. Averaging this bin alone keeps
    // a few odd pixels from tinting the colour.
    const Bin& fullest = *std::ranges::max_element(bins, [](const Bin& a, const Bin& b) { return a.count < b.count; });
    const double n = double(fullest.count) * 255;
    return Color{double(fullest.red) / n, double(fullest.green) / n, double(fullest.blue) / n, 1};
}

} // namespace plivok
