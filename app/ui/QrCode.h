#pragma once

#include <QByteArrayView>
#include <QImage>

#include <optional>
#include <vector>

namespace plivok {

/// A QR code at error-correction level M, as a square of modules without its quiet zone.
class QrCode {
public:
    /// Nothing when the text is too long for any version of the code, or when libqrencode is missing.
    [[nodiscard]] static std::optional<QrCode> encode(QByteArrayView utf8);

    /// Modules along one edge.
    [[nodiscard]] int size() const { return size_; }
    [[nodiscard]] bool dark(int x, int y) const
    {
        return modules_[std::size_t(y) * std::size_t(size_) + std::size_t(x)];
    }

    /// Black on white, `pixels` to a module; its size in points is half that, for a screen at scale 2.
    [[nodiscard]] QImage image(int pixels = 8) const;

private:
    QrCode(int size, std::vector<bool> modules) : size_(size), modules_(std::move(modules)) {}

    int size_;
    std::vector<bool> modules_;
};

} // namespace plivok
