#include "app/ui/UiRules.h"

#include "app/ui/Paging.h"
#include "app/ui/Poses.h"
#include "app/ui/Tiles.h"

#include <vector>

namespace plivok {

namespace {

QVariantMap poseMap(const Poses::Pose& pose)
{
    return {{QStringLiteral("scale"), pose.scale},
            {QStringLiteral("dy"), pose.dy},
            {QStringLiteral("opacity"), pose.opacity}};
}

} // namespace

UiRules::UiRules(QObject* parent) : QObject(parent) {}

double UiRules::targetHeight(bool deeper, double firstHeight, double secondHeight) const
{
    return Paging::targetHeight(deeper, firstHeight, secondHeight);
}

QVariantMap UiRules::pagerOffsets(bool deeper, double width, bool reduceMotion) const
{
    const auto offsets = Paging::pagerOffsets(deeper, width, reduceMotion);
    return {{QStringLiteral("row"), offsets.row}, {QStringLiteral("second"), offsets.second}};
}

QVariantMap UiRules::tabOffsets(bool showsSecond, double width) const
{
    const auto offsets = Paging::tabOffsets(showsSecond, width);
    return {{QStringLiteral("first"), offsets.first}, {QStringLiteral("second"), offsets.second}};
}

double UiRules::layerHeight(const QVariant& current, const QVariantList& children) const
{
    const auto layerOf = [](const QVariant& value) -> std::optional<int> {
        if (!value.isValid() || value.isNull())
            return std::nullopt;
        return value.toInt();
    };
    std::vector<Paging::Layer> layers;
    for (const auto& child : children) {
        const auto map = child.toMap();
        layers.push_back({layerOf(map.value(QStringLiteral("layer"))), map.value(QStringLiteral("height")).toDouble()});
    }
    return Paging::layerHeight(layerOf(current), layers);
}

double UiRules::cappedHeight(double maxHeight, double contentHeight) const
{
    return Paging::cappedHeight(maxHeight, contentHeight);
}

bool UiRules::cappedScrolls(double maxHeight, double contentHeight) const
{
    return Paging::cappedScrolls(maxHeight, contentHeight);
}

QString UiRules::progressText(double fraction, const QVariant& secondsLeft) const
{
    std::optional<double> left;
    if (secondsLeft.isValid() && !secondsLeft.isNull())
        left = secondsLeft.toDouble();
    return Tiles::progressText(fraction, left);
}

QString UiRules::kindSymbol(const QString& kind) const
{
    return Tiles::kindSymbol(Tiles::kindNamed(kind));
}

double UiRules::rowSpacing(double side) const
{
    return Tiles::rowSpacing(side);
}

double UiRules::lineSpacing(double side) const
{
    return Tiles::lineSpacing(side);
}

double UiRules::clampedProgress(double value) const
{
    return Tiles::clampedProgress(value);
}

double UiRules::progressFill(double value, double width, double height) const
{
    return Tiles::progressFill(value, width, height);
}

double UiRules::thumbnailInset(const QString& kind, double side) const
{
    return Tiles::thumbnailInset(Tiles::kindNamed(kind), side);
}

bool UiRules::thumbnailFills(const QString& kind) const
{
    return Tiles::thumbnailFills(Tiles::kindNamed(kind));
}

QVariantMap UiRules::deckLayer(int n, int under) const
{
    return poseMap(Poses::deckLayer(n, under));
}

QVariantMap UiRules::intoIcon(bool active, double rise) const
{
    return poseMap(Poses::intoIcon(active, rise));
}

} // namespace plivok
