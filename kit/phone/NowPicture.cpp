/*
 * Lays out the planes of a picture and allocates them as one zeroed block. blank first works out
 * strides and rows with checked arithmetic, then points each plane into the block at its offset.
 * The picture's owner holds the block, so the plane pointers stay valid while a copy of the
 * picture lives.
 */
#include "kit/phone/NowPicture.h"

#include "base/Checked.h"
#include "kit/phone/NowTapeError.h"

#include <vector>

namespace plivok {

int NowPicture::planeCount(Format format)
{
    switch (format) {
    case Format::i420:
        return 3;
    case Format::nv12:
        return 2;
    case Format::rgba:
        return 1;
    }
    return 1;
}

NowPicture NowPicture::blank(Format format, std::size_t width, std::size_t height)
{
    if (width == 0 || height == 0)
        throw NowTapeError{NowTapeError::Case::badSize};
    std::array<std::size_t, 3> strides{};
    std::array<std::size_t, 3> rows{};
    std::size_t total = 0;
    try {
        // Halves round up so that an odd last column or row keeps its chroma: 5 × 3 in i420 takes
        // 15 + 6 + 6 = 27 bytes.
        const std::size_t halfWidth = width / 2 + width % 2;
        const std::size_t halfHeight = height / 2 + height % 2;
        switch (format) {
        case Format::i420:
            strides = {width, halfWidth, halfWidth};
            rows = {height, halfHeight, halfHeight};
            break;
        case Format::nv12:
            strides = {width, checkedMul(halfWidth, std::size_t{2}), 0};
            rows = {height, halfHeight, 0};
            break;
        case Format::rgba:
            strides = {checkedMul(width, std::size_t{4}), 0, 0};
            rows = {height, 0, 0};
            break;
        }
        // Unused planes have zero stride and rows and add nothing.
        for (int i = 0; i < 3; ++i)
            total = checkedAdd(total, checkedMul(strides[std::size_t(i)], rows[std::size_t(i)]));
        (void)narrow<std::ptrdiff_t>(total);
    } catch (const ArithmeticError&) {
        // Overflow in the sizes reaches the caller as the same error as a zero side.
        throw NowTapeError{NowTapeError::Case::badSize};
    }
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(total);
    NowPicture picture{format, width, height, {}, bytes};
    std::uint8_t* at = bytes->data();
    for (int i = 0; i < planeCount(format); ++i) {
        // For that 5 × 3 picture the planes start at bytes 0, 15 and 21.
        picture.planes[std::size_t(i)] = {at, strides[std::size_t(i)]};
        at += strides[std::size_t(i)] * rows[std::size_t(i)];
    }
    return picture;
}

} // namespace plivok
