#include "app/ui/Tiles.h"

#include "base/RawValue.h"
#include "kit/model/TransferPace.h"

#include <algorithm>
#include <cmath>

namespace plivok::Tiles {

QString progressText(double fraction, std::optional<double> secondsLeft)
{
    if (secondsLeft)
        return TransferPace::remainingText(*secondsLeft);
    const double percent = std::floor(clampedProgress(fraction) * 100);
    return QString::number(qint64(percent)) + u'%';
}

QString kindSymbol(ItemKind kind)
{
    switch (kind) {
    case ItemKind::photo:
        return QStringLiteral("photo");
    case ItemKind::video:
        return QStringLiteral("film");
    case ItemKind::text:
        return QStringLiteral("text.alignleft");
    default:
        return QStringLiteral("doc");
    }
}

double rowSpacing(double side)
{
    return side > 44 ? 12 : 10;
}

double lineSpacing(double side)
{
    return side > 44 ? 6 : 5;
}

double clampedProgress(double value)
{
    if (!(value > 0))
        return 0;
    return std::min(value, 1.0);
}

double progressFill(double value, double width, double height)
{
    return std::max(width * clampedProgress(value), height);
}

double thumbnailInset(ItemKind kind, double side)
{
    return kind == ItemKind::file ? 0.1 * side : 0;
}

bool thumbnailFills(ItemKind kind)
{
    return kind != ItemKind::file;
}

int previewPixels(double side)
{
    return int(std::ceil(std::max(side, 1.0) * 2 * 2));
}

ItemKind kindNamed(const QString& word)
{
    return fromRawText<ItemKind>(word).value_or(ItemKind::file);
}

} // namespace plivok::Tiles
