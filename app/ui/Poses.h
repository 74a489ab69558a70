#pragma once

/// The poses of the paper look's deck and of a card flying into the status icon.
namespace plivok::Poses {

struct Pose {
    double scale = 1;
    /// Downwards, in points; negative rises.
    double dy = 0;
    double opacity = 1;
    friend bool operator==(const Pose&, const Pose&) = default;
};

/// One deck layer at `depth` behind the current card, scaled about its bottom centre.
[[nodiscard]] Pose deck(double depth, bool hidden);
/// Layer `n` (1 nearest) when `under` cards lie under the current one: a layer with no card under it
/// slides back behind the current card as it fades.
[[nodiscard]] Pose deckLayer(int n, int under);
/// A view shrinking into the icon towards a point of its top edge; untouched when not `active`.
[[nodiscard]] Pose intoIcon(bool active, double rise);

} // namespace plivok::Poses
