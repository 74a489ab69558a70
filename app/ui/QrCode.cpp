#include "app/ui/QrCode.h"

#include <QByteArray>

#include <qrencode.h>

#include <memory>

namespace plivok {

std::optional<QrCode> QrCode::encode(QByteArrayView utf8)
{
    // The library wants a terminated string and treats a zero byte as its end; 8-bit mode keeps every
    // other byte as it is.
    if (utf8.contains('\0'))
        return std::nullopt;
    const QByteArray text = utf8.toByteArray();
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code{QRcode_encodeString8bit(text.constData(), 0, QR_ECLEVEL_M),
                                                         &QRcode_free};
    if (!code || code->width <= 0)
        return std::nullopt;
    const int size = code->width;
    std::vector<bool> modules(std::size_t(size) * std::size_t(size));
    for (std::size_t i = 0; i < modules.size(); ++i)
        modules[i] = (code->data[i] & 1) != 0;
    return QrCode{size, std::move(modules)};
}

QImage QrCode::image(int pixels) const
{
    QImage out{size_ * pixels, size_ * pixels, QImage::Format_Grayscale8};
    out.fill(Qt::white);
    for (int y = 0; y < size_; ++y)
        for (int x = 0; x < size_; ++x)
            if (dark(x, y))
                for (int row = 0; row < pixels; ++row) {
                    auto* line = out.scanLine(y * pixels + row);
                    std::fill_n(line + std::ptrdiff_t(x) * pixels, pixels, uchar(0));
                }
    out.setDevicePixelRatio(2);
    return out;
}

} // namespace plivok
