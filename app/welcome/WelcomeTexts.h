#pragma once

#include "kit/model/ItemKind.h"

#include <QString>

#include <optional>

namespace plivok {

/// The first run's wording that depends on what happened: chosen here, shown by the cards.
namespace WelcomeTexts {

/// Where an installation stands, for the hello card.
struct Install {
    /// The version of the copy already installed; none for a first install.
    std::optional<QString> replaces;
    /// The running copy is older than the installed one; read only with `replaces`.
    bool downgrade = false;
};

[[nodiscard]] QString installButton(const Install& install);
[[nodiscard]] QString installStatus(const Install& install);

/// What the flick card says once the first item is here: where it is and how to paste it.
[[nodiscard]] QString arrivalText(ItemKind kind, bool outsideDownloads);

/// The title of the flick and hello cards: the throw, or the paste once something arrived.
[[nodiscard]] QString throwTitle();
[[nodiscard]] QString pasteTitle();

} // namespace WelcomeTexts

} // namespace plivok
