/*
 * Checks that the font face used for figures gives all ten digits the same advance at five
 * weights, and that Inter, the system face, does not. Both faces go through the same measurement,
 * so the second check also proves that the measurement can tell the two apart.
 */
#include "app/console/look/RwFigures.h"

#include <QFont>
#include <QRawFont>

#include <algorithm>

#include <gtest/gtest.h>

namespace plivok {
namespace {

QList<qreal> digitAdvances(const QRawFont& font)
{
    const auto glyphs = font.glyphIndexesForString(QStringLiteral("0123456789"));
    QList<qreal> advances;
    // Design metrics are the font's own widths, unaffected by hinting, and each glyph's advance
    // comes separately instead of as a running position.
    for (const QPointF& advance :
         font.advancesForGlyphIndexes(glyphs, QRawFont::SeparateAdvances | QRawFont::UseDesignMetrics))
        advances.append(advance.x());
    return advances;
}

/// What a column of figures needs in order to line up: every digit of the face takes one advance.
bool figuresOfOneWidth(const QRawFont& font)
{
    const QList<qreal> advances = digitAdvances(font);
    // The count comes first because `all_of` holds for an empty list, so a font that yields no
    // glyphs would otherwise pass.
    return advances.size() == 10 && std::ranges::all_of(advances, [&](qreal a) { return a == advances.front(); });
}

QRawFont face(const QString& family, QFont::Weight weight)
{
    QFont font(family);
    font.setPixelSize(100);
    font.setWeight(weight);
    // Hinting may round advances to whole pixels and so hide small differences between digits.
    font.setHintingPreference(QFont::PreferNoHinting);
    return QRawFont::fromFont(font);
}

QString shown(const QList<qreal>& advances)
{
    QStringList words;
    for (const qreal advance : advances)
        words.append(QString::number(advance, 'f', 2));
    return words.join(' ');
}

TEST(FiguresFace, LinesUpTheFiguresThatTheSystemFontDrawsProportionally)
{
    const QString figures = rw_figures::family();
    // With the name "Inter" the test would compare the system face with itself.
    ASSERT_NE(figures, QStringLiteral("Inter")) << "the figures face was not loaded";
    for (const QFont::Weight weight : {QFont::Light, QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold}) {
        const QRawFont built = face(figures, weight);
        const QRawFont system = face(QStringLiteral("Inter"), weight);
        // Font matching may silently substitute another family, so the names and weights are
        // confirmed before the widths are judged.
        ASSERT_EQ(built.familyName(), figures);
        ASSERT_EQ(system.familyName(), QStringLiteral("Inter"));
        ASSERT_EQ(built.weight(), system.weight());
        EXPECT_TRUE(figuresOfOneWidth(built)) << weight << ": " << shown(digitAdvances(built)).toStdString();
        EXPECT_FALSE(figuresOfOneWidth(system)) << weight << ": " << shown(digitAdvances(system)).toStdString();
    }
}

} // namespace
} // namespace plivok
