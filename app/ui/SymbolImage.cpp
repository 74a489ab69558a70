/*
 * Draws a named SVG symbol in the item's colour and weight. Setters that change the look schedule
 * a paint, and paint() has drawing() read the file, rewrite its stroke widths and colour as text,
 * and return the bytes that a fresh QSvgRenderer renders. pathOf() decides which names can reach a
 * file, for exists() and drawing() alike.
 */
#include "app/ui/SymbolImage.h"

#include "base/Log.h"

#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <cmath>

namespace plivok {

namespace {

constexpr Log log{"wygląd"};

// Names are words and dots ("doc.on.doc"), never a path.
QString pathOf(const QString& name)
{
    // Each dot needs a lower-case letter or digit on both sides, so "../a" and "a..b" give an
    // empty path.
    static const QRegularExpression word{QStringLiteral("^[a-z0-9]+(\\.[a-z0-9]+)*$")};
    if (!word.match(name).hasMatch())
        return {};
    return QStringLiteral(":/qt/qml/Plivok/Ui/symbols/") + name + QStringLiteral(".svg");
}

// Drawings are made with strokes 2 units wide on a 24-unit grid; a weight thins or thickens them the
// way a font's weight would.
double strokeScale(int weight)
{
    // Each limit belongs to its own band: 400 gives 0.85 and 401 already 0.95.
    if (weight <= 300)
        return 0.7;
    if (weight <= 400)
        return 0.85;
    if (weight <= 500)
        return 0.95;
    if (weight <= 600)
        return 1.05;
    return 1.2;
}

} // namespace

SymbolImage::SymbolImage(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // Gives the default size its implicit edge, since setSize() returns early for an unchanged
    // size.
    resize();
}

void SymbolImage::setName(const QString& name)
{
    if (name_ == name)
        return;
    name_ = name;
    if (!name.isEmpty() && !exists(name))
        log.warning("Nie ma symbolu %1", name);
    update();
    emit nameChanged();
}

void SymbolImage::setColor(const QColor& color)
{
    if (color_ == color)
        return;
    color_ = color;
    update();
    emit colorChanged();
}

void SymbolImage::setSize(double size)
{
    if (size_ == size)
        return;
    size_ = size;
    resize();
    emit sizeChanged();
}

void SymbolImage::setWeight(int weight)
{
    if (weight_ == weight)
        return;
    weight_ = weight;
    update();
    emit weightChanged();
}

void SymbolImage::resize()
{
    // A symbol beside text of size N takes a little more than N each way, as a glyph with its bearings.
    const double edge = std::ceil(size_ * 1.3);
    // Size 13 gives 16.9, rounded up to an edge of 17.
    setImplicitSize(edge, edge);
    update();
}

bool SymbolImage::exists(const QString& name)
{
    const auto path = pathOf(name);
    return !path.isEmpty() && QFile::exists(path);
}

QByteArray SymbolImage::drawing(const QString& name, int weight, const QColor& color)
{
    QFile file{pathOf(name)};
    // An unknown name ends here with empty bytes, which paint() then finds to be no valid drawing.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    auto text = QString::fromUtf8(file.readAll());
    static const QRegularExpression widths{QStringLiteral("stroke-width=\"([0-9.]+)\"")};
    QString out;
    qsizetype last = 0;
    // Copies the text between matches unchanged and replaces each width, with last marking how far
    // the copy has come. At weight 400 a width of 2 becomes 1.700.
    for (auto it = widths.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        out += QStringView{text}.mid(last, match.capturedStart() - last);
        const double width = match.captured(1).toDouble() * strokeScale(weight);
        out += QStringLiteral("stroke-width=\"%1\"").arg(width, 0, 'f', 3);
        last = match.capturedEnd();
    }
    out += QStringView{text}.mid(last);
    // The hex name carries no alpha; paint() applies that through the painter's opacity.
    out.replace(QStringLiteral("currentColor"), color.name(QColor::HexRgb));
    return out.toUtf8();
}

void SymbolImage::paint(QPainter* painter)
{
    if (name_.isEmpty() || color_.alpha() == 0)
        return;
    QSvgRenderer renderer{drawing(name_, weight_, color_)};
    if (!renderer.isValid())
        return;
    const QRectF bounds = boundingRect();
    const double edge = std::min(bounds.width(), bounds.height());
    const QRectF square{bounds.center() - QPointF(edge / 2, edge / 2), QSizeF(edge, edge)};
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setOpacity(color_.alphaF());
    renderer.render(painter, square);
}

} // namespace plivok
