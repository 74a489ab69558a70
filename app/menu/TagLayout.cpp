/*
 * Turns QML's plain numbers into calls on TagRules and the answers back into values QML can read.
 * A phase number goes through phaseOf() before a rule sees it, and structs leave as maps with
 * fixed string keys. Nothing is stored, so the same arguments give the same answer.
 */
#include "app/menu/TagLayout.h"

#include "app/menu/TagRules.h"

namespace plivok {

namespace {

// The range test relies on sending being the lowest phase and gone the highest, with no gaps
// between them. A phase added outside those ends would be read as gone.
TagRules::Phase phaseOf(int raw)
{
    // A number that names no phase is a request already over.
    return raw >= int(TagRules::Phase::sending) && raw <= int(TagRules::Phase::gone) ? TagRules::Phase(raw)
                                                                                     : TagRules::Phase::gone;
}

// QML looks the keys up by name, so renaming one here breaks its readers without a compile error.
QVariantMap motionMap(const TagRules::Motion& motion)
{
    return {{QStringLiteral("duration"), motion.milliseconds}, {QStringLiteral("curve"), motion.curve}};
}

} // namespace

double TagLayout::cardHeight()
{
    return TagRules::cardHeight;
}

double TagLayout::cornerRadius()
{
    return TagRules::cornerRadius;
}

double TagLayout::eyeletX()
{
    return TagRules::eyeletX;
}

double TagLayout::eyeletY()
{
    return TagRules::eyeletY;
}

double TagLayout::ringSide()
{
    return TagRules::ringSide;
}

double TagLayout::stringWidth()
{
    return TagRules::stringWidth;
}

double TagLayout::stringTop()
{
    return TagRules::stringTop;
}

double TagLayout::reachAbove()
{
    return TagRules::reachAbove;
}

double TagLayout::reachBelow()
{
    return TagRules::reachBelow;
}

double TagLayout::gapAfter()
{
    return TagRules::gapAfter;
}

QVariantMap TagLayout::hang(int phase, bool lowered, bool reduceMotion) const
{
    const auto hang = TagRules::hang(phaseOf(phase), lowered, reduceMotion);
    return {{QStringLiteral("y"), hang.y},
            {QStringLiteral("angle"), hang.angle},
            {QStringLiteral("opacity"), hang.opacity}};
}

// Accepts any y, also one midway between two results of hang(): 0 gives 37, and -62 gives 0.
double TagLayout::stringHeight(double y, int phase) const
{
    return TagRules::stringHeight(y, phaseOf(phase));
}

QVariantMap TagLayout::lowering(bool reduceMotion) const
{
    return motionMap(TagRules::lowering(reduceMotion));
}

QVariantMap TagLayout::cardMotion(int phase, bool reduceMotion) const
{
    return motionMap(TagRules::cardMotion(phaseOf(phase), reduceMotion));
}

QVariantMap TagLayout::stringMotion(int phase, bool reduceMotion) const
{
    return motionMap(TagRules::stringMotion(phaseOf(phase), reduceMotion));
}

QVariantMap TagLayout::reflow(bool reduceMotion) const
{
    return motionMap(TagRules::reflow(reduceMotion));
}

} // namespace plivok
