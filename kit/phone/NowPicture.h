#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace plivok {

/// One uncompressed frame: a camera's picture on its way to the tape, or a decoded frame. The pixels are
/// shared, never copied, and stay alive as long as `owner` does.
struct NowPicture {
    enum class Format : std::uint8_t {
        i420, ///< 8-bit Y, then U and V at half width and height
        nv12, ///< 8-bit Y, then U and V interleaved at half width and height
        rgba, ///< 8-bit sRGB red, green, blue and alpha, one plane
    };
    struct Plane {
        std::uint8_t* data = nullptr;
        std::size_t stride = 0; ///< bytes from the start of one row to the next
    };

    Format format = Format::i420;
    /// Sizes as a camera reports them; the tape checks that they fit an encoder.
    std::size_t width = 0;
    std::size_t height = 0;
    std::array<Plane, 3> planes{};
    std::shared_ptr<void> owner;

    /// A picture with pixels of its own, zeroed, its planes packed. Throws NowTapeError (badSize) for a
    /// side of 0 or one whose planes do not fit in memory's arithmetic.
    [[nodiscard]] static NowPicture blank(Format format, std::size_t width, std::size_t height);
    [[nodiscard]] static int planeCount(Format format);
};

} // namespace plivok
