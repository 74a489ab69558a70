#pragma once

#include <optional>
#include <span>

/// Where the pages of the menu stand and how tall the popover is: the rules behind ScreenPager,
/// TabPager, NewestLayer, Crossfade and CappedScroll, so that QML only places what these say.
namespace plivok::Paging {

/// The height the popover takes: the page in view, except that a deeper page not measured yet keeps the
/// main page's height. 0 means nothing is measured and the window is left alone.
[[nodiscard]] double targetHeight(bool deeper, double firstHeight, double secondHeight);

/// `height` on whole device pixels of a window at `scale`, halves away from zero.
[[nodiscard]] double toDevicePixels(double height, double scale);

/// Horizontal offsets of a ScreenPager: the row of both pages, and the second page within it.
struct PagerOffsets {
    double row = 0;
    double second = 0;
    friend bool operator==(const PagerOffsets&, const PagerOffsets&) = default;
};
/// With reduced motion nothing slides: the second page lies over the first and only opacity changes.
[[nodiscard]] PagerOffsets pagerOffsets(bool deeper, double width, bool reduceMotion);

/// Horizontal offsets of a TabPager's two pages, both laid out at the same origin.
struct TabOffsets {
    double first = 0;
    double second = 0;
    friend bool operator==(const TabOffsets&, const TabOffsets&) = default;
};
[[nodiscard]] TabOffsets tabOffsets(bool showsSecond, double width);

/// A NewestLayer's height: that of the first child whose layer is `current`; 0 with none.
struct Layer {
    std::optional<int> layer;
    double height = 0;
};
[[nodiscard]] double layerHeight(std::optional<int> current, std::span<const Layer> children);

/// A scroll area exactly as tall as its content until it outgrows `maxHeight`; never below 1.
[[nodiscard]] double cappedHeight(double maxHeight, double contentHeight);
/// Whether a CappedScroll bounces: only content larger than the area does.
[[nodiscard]] bool cappedScrolls(double maxHeight, double contentHeight);

} // namespace plivok::Paging
