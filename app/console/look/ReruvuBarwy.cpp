/*
 * Builds the light and the dark palette, each once at first use, and switches QML between them.
 * RwPaleta stores only which one applies and looks each colour up there, so a single signal covers
 * all its properties.
 */
#include "app/console/look/ReruvuBarwy.h"

#include <algorithm>

namespace plivok {

namespace {

// Channels run from 0 to 255, opacity from 0 to 1. Passing fractions keeps an opacity of 0.06 from
// being rounded to a step of 255.
QColor rgb(int red, int green, int blue, double opacity = 1)
{
    return QColor::fromRgbF(float(red / 255.0), float(green / 255.0), float(blue / 255.0), float(opacity));
}

} // namespace

const ReruvuBarwy& ReruvuBarwy::jasne()
{
    static const ReruvuBarwy palette{
        .papier = rgb(242, 241, 236),
        .papier2 = rgb(230, 228, 221),
        .papier3 = rgb(220, 218, 210),
        .tusz = rgb(18, 18, 18),
        .tusz2 = rgb(86, 84, 78),
        .tusz3 = rgb(107, 104, 98),
        .kreska = rgb(18, 18, 18, 0.11),
        .kreska2 = rgb(18, 18, 18, 0.06),
        .alarm = rgb(140, 26, 18),
        .alarmTlo = rgb(140, 26, 18, 0.08),
        .talia = {rgb(222, 220, 213), rgb(203, 201, 193), rgb(184, 182, 174)},
    };
    return palette;
}

const ReruvuBarwy& ReruvuBarwy::ciemne()
{
    static const ReruvuBarwy palette{
        .papier = rgb(22, 22, 21),
        .papier2 = rgb(31, 31, 29),
        .papier3 = rgb(42, 42, 39),
        .tusz = rgb(242, 241, 236),
        .tusz2 = rgb(180, 177, 169),
        .tusz3 = rgb(154, 151, 143),
        .kreska = rgb(242, 241, 236, 0.12),
        .kreska2 = rgb(242, 241, 236, 0.06),
        .alarm = rgb(240, 100, 79),
        .alarmTlo = rgb(240, 100, 79, 0.12),
        .talia = {rgb(42, 42, 39), rgb(53, 53, 49), rgb(65, 65, 60)},
    };
    return palette;
}

QColor ReruvuBarwy::odcien(qsizetype position) const
{
    // Position 7 gives the third shade and -1 the first.
    return talia[std::size_t(std::clamp<qsizetype>(position, 0, 2))];
}

void RwPaleta::setCiemna(bool ciemna)
{
    // Without this, setting the same value again would make every colour binding re-evaluate.
    if (ciemna == ciemna_)
        return;
    ciemna_ = ciemna;
    emit changed();
}

QVariantList RwPaleta::talia() const
{
    // Keeps the palette's order, so entry 0 to 2 equals odcien() of that position.
    QVariantList shades;
    for (const auto& shade : barwy().talia)
        shades.append(shade);
    return shades;
}

} // namespace plivok
