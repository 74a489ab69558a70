/*
 * Hands MenuRules' geometry to QML and adds no arithmetic of its own, so a changed rule is changed
 * there.
 */
#include "app/menu/MenuLayout.h"

#include "app/menu/MenuRules.h"

namespace plivok {

double MenuLayout::tileSide()
{
    return MenuRules::tileSide;
}

double MenuLayout::tileSpacing()
{
    return MenuRules::tileSpacing;
}

int MenuLayout::columns()
{
    return MenuRules::columns;
}

double MenuLayout::gridHeight(int count) const
{
    return MenuRules::gridHeight(count);
}

double MenuLayout::panelWidth(double natural, double room) const
{
    return MenuRules::panelWidth(natural, room);
}

QVariantMap MenuLayout::cardRoll(double height, double visibleTop, double visibleBottom, bool reduceMotion) const
{
    // The result is unpacked into a map so that QML can read it by name; a key renamed here reads
    // as undefined there, with no compile error.
    const auto roll = MenuRules::cardRoll(height, visibleTop, visibleBottom, reduceMotion);
    return {{QStringLiteral("scale"), roll.scale},
            {QStringLiteral("angle"), roll.angle},
            {QStringLiteral("dy"), roll.dy},
            {QStringLiteral("opacity"), roll.opacity}};
}

} // namespace plivok
