#pragma once

#include "app/ui/Spring.h"

#include <QColor>

#include <array>

/// The constants of the look: colours, sizes and springs. QML reads them through `Paper` (PaperLook.h).
namespace plivok::look {

/// An sRGB colour with its opacity, usable in constant expressions.
struct Colour {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static constexpr Colour bytes(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0, 1}; }
    [[nodiscard]] QColor qColor() const
    {
        return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha));
    }
    friend constexpr bool operator==(const Colour&, const Colour&) = default;
};

// The light paper of the first-run cards.
inline constexpr Colour paper = Colour::bytes(242, 241, 236);
inline constexpr Colour paperDeep = Colour::bytes(230, 228, 221);
inline constexpr Colour ink = Colour::bytes(18, 18, 18);
inline constexpr Colour inkSoft = Colour::bytes(86, 84, 78);
inline constexpr Colour inkFaint = Colour::bytes(107, 104, 98);
inline constexpr Colour alarm = Colour::bytes(140, 26, 18);
/// The layers behind the current card, nearest first.
inline constexpr std::array deck{Colour::bytes(222, 220, 213), Colour::bytes(203, 201, 193),
                                 Colour::bytes(184, 182, 174)};

// Warnings and choices that take a second click.
inline constexpr Colour warningText{1.0, 0.72, 0.68, 1};
inline constexpr Colour warningFill{1.0, 0.30, 0.25, 0.12};
inline constexpr Colour warningEdge{1.0, 0.45, 0.40, 0.40};
inline constexpr Colour armedRed{0.78, 0.24, 0.20, 1};
/// Failure texts on the dark popover.
inline constexpr Colour failureText = warningText;

/// The dark popover behind the menu's screens, its secondary text, and the red of its error banner.
inline constexpr Colour popover = Colour::bytes(36, 36, 38);
inline constexpr Colour secondaryText{1, 1, 1, 0.55};
inline constexpr Colour systemRed = Colour::bytes(255, 69, 58);
inline constexpr double popoverWidth = 320;

inline constexpr double cardWidth = 370;
inline constexpr double cardHeight = 556;
inline constexpr double cardRadius = 30;
inline constexpr double rowRadius = 10;

inline constexpr QLatin1StringView family{"Inter"};
inline constexpr QLatin1StringView monoFamily{"Noto Sans Mono"};

/// Every navigation step of the menu: no overshoot.
inline constexpr Spring menuSpring{0.42, 1.0, 0};
/// The first-run flow and cards, the welcome window, the icon.
inline constexpr Spring settle{0.46, 0.86, 0};
inline constexpr Spring deckSpring{0.42, 0.9, 0};
inline constexpr Spring pop{0.42, 0.72, 0};
/// A pressed paper button.
inline constexpr Spring press{0.18, 0.85, 0};
/// A row arming or disarming its second click.
inline constexpr Spring armed{0.3, 0.8, 0};
/// Rolling digits of a progress text.
inline constexpr Spring digits{0.5, 1.0, 0};

/// Every spring that QML animations can follow.
inline constexpr std::array springs{menuSpring, settle, deckSpring, pop, press, armed, digits};

} // namespace plivok::look
