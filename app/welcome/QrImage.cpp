/*
 * Encodes text into a QR symbol with libqrencode and enlarges each module into a square of grey
 * pixels.
 */
#include "app/welcome/QrImage.h"

#include <qrencode.h>

#include <memory>

namespace plivok {

std::optional<QImage> qrImage(const QString& text)
{
    const auto bytes = text.toUtf8();
    if (bytes.isEmpty())
        return std::nullopt;
    // The library allocates the symbol, so the pointer frees it on each way out. Version 0 lets
    // the library choose the smallest symbol that holds the bytes.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code{
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free};
    if (!code)
        return std::nullopt;
    constexpr int scale = 8;
    const int width = code->width;
    QImage image{width * scale, width * scale, QImage::Format_Grayscale8};
    if (image.isNull())
        return std::nullopt;
    for (int y = 0; y < width; ++y)
        for (int x = 0; x < width; ++x) {
            // The lowest bit of each module tells dark from light.
            const bool dark = code->data[y * width + x] & 1;
            // Module x = 2, y = 1 fills columns 16 to 23 on rows 8 to 15.
            for (int row = 0; row < scale; ++row) {
                auto* line = image.scanLine(y * scale + row);
                std::fill_n(line + x * scale, scale, dark ? 0 : 255);
            }
        }
    image.setDevicePixelRatio(2);
    return image;
}

} // namespace plivok
