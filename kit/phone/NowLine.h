#pragma once

#include <QRectF>
#include <QString>

#include <optional>

namespace plivok {

/// One recognised line of text, its box in normalised image coordinates (origin top left, y down).
struct NowLine {
    QString text;
    double confidence = 0; ///< 0 … 1
    QRectF box;
    /// Whether the line runs on into the next one of its paragraph; nothing when the recogniser cannot tell.
    std::optional<bool> wraps;

    /// Exact, the box included.
    friend bool operator==(const NowLine& a, const NowLine& b)
    {
        return a.text == b.text && a.confidence == b.confidence && a.box.x() == b.box.x() && a.box.y() == b.box.y()
               && a.box.width() == b.box.width() && a.box.height() == b.box.height() && a.wraps == b.wraps;
    }
};

} // namespace plivok
