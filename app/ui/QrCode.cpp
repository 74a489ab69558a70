#include "app/ui/QrCode.h"

#include "platform/SharedLibrary.h"

#include <QByteArray>

#include <qrencode.h>

#include <memory>

namespace plivok {

namespace {

/// libqrencode, opened when the first code is drawn rather than at every start of the program.
struct QrLibrary {
    decltype(&::QRcode_encodeString8bit) encodeString8bit;
    decltype(&::QRcode_free) free;

    /// Nothing when the library cannot be opened; the next call tries again.
    static const QrLibrary* get()
    {
        try {
            static const QrLibrary qr = [] {
                const SharedLibrary library{"libqrencode.so.4"};
                QrLibrary bound{};
                library.bind(bound.encodeString8bit, "QRcode_encodeString8bit");
                library.bind(bound.free, "QRcode_free");
                return bound;
            }();
            return &qr;
        } catch (const LibraryError&) {
            return nullptr;
        }
    }
};

} // namespace

std::optional<QrCode> QrCode::encode(QByteArrayView utf8)
{
    // The library wants a terminated string and treats a zero byte as its end; 8-bit mode keeps every
    // other byte as it is.
    if (utf8.contains('\0'))
        return std::nullopt;
    const QrLibrary* qr = QrLibrary::get();
    if (!qr)
        return std::nullopt;
    const QByteArray text = utf8.toByteArray();
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code{qr->encodeString8bit(text.constData(), 0, QR_ECLEVEL_M),
                                                         qr->free};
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
