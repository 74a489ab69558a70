/*
 * Paints a preview in memory, going by the path's extension alone, so the file is never opened and
 * need not exist. The coroutine has no wait in it: it ends with no picture, with a page or with a
 * landscape.
 */
#include "tools/screens/SamplePictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace plivok::screens {

Task<std::optional<QImage>> SamplePictures::preview(std::filesystem::path file, int pixels)
{
    const auto extension = file.extension().string();
    if (extension == ".missing")
        co_return std::nullopt;
    // The comparison is exact, so ".PDF" would get the landscape.
    const bool page = extension == ".pdf";
    // For 400 pixels a page is 300 by 400 and a landscape 533 by 400, the division being a
    // whole-number one.
    QImage image{page ? pixels * 3 / 4 : pixels * 4 / 3, pixels, QImage::Format_ARGB32_Premultiplied};
    image.fill(Qt::transparent);
    QPainter paint{&image};
    paint.setRenderHint(QPainter::Antialiasing);
    const double w = image.width();
    const double h = image.height();
    if (page) {
        paint.setBrush(QColor(250, 250, 248));
        paint.setPen(Qt::NoPen);
        paint.drawRoundedRect(QRectF(0, 0, w, h), w * 0.06, w * 0.06);
        paint.setBrush(QColor(200, 60, 50));
        paint.drawRect(QRectF(w * 0.12, h * 0.1, w * 0.4, h * 0.08));
        paint.setBrush(QColor(190, 190, 186));
        // Even lines are wider than odd ones, which gives the page a ragged right edge.
        for (int line = 0; line < 6; ++line)
            paint.drawRect(QRectF(w * 0.12, h * (0.3 + line * 0.1), w * (line % 2 ? 0.6 : 0.76), h * 0.035));
        co_return image;
    }
    QLinearGradient sky{0, 0, 0, h};
    sky.setColorAt(0, QColor(255, 170, 110));
    sky.setColorAt(0.6, QColor(250, 120, 120));
    sky.setColorAt(1, QColor(90, 60, 120));
    paint.fillRect(image.rect(), sky);
    paint.setPen(Qt::NoPen);
    paint.setBrush(QColor(255, 236, 180));
    paint.drawEllipse(QPointF(w * 0.68, h * 0.38), h * 0.13, h * 0.13);
    QPainterPath hills;
    // The outline starts and ends in the bottom corners, so the fill reaches the lower edge.
    hills.moveTo(0, h);
    hills.lineTo(0, h * 0.7);
    hills.cubicTo(w * 0.3, h * 0.5, w * 0.5, h * 0.85, w, h * 0.62);
    hills.lineTo(w, h);
    paint.setBrush(QColor(40, 50, 80));
    paint.drawPath(hills);
    co_return image;
}

} // namespace plivok::screens
