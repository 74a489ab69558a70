#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace plivok {

/// Tells a picture by its own bytes, whatever its name says and whether or not a decoder here reads it:
/// every kind of picture that can carry metadata, so that one no route takes is refused, never sent as it
/// came. Signatures that a few bytes of another file could show by chance are checked with the fields
/// that follow them.
namespace PictureSignatures {

/// The bytes read from a file's start and from its end: an X bitmap's array of bits comes after its
/// defines, which may take most of a kilobyte.
inline constexpr std::size_t headLength = 1024;
inline constexpr std::size_t tailLength = 26;

/// `head` holds up to the first headLength bytes, `tail` up to the last tailLength.
[[nodiscard]] bool isPicture(std::span<const uint8_t> head, std::span<const uint8_t> tail);
/// False as well when the file cannot be read.
[[nodiscard]] bool isPicture(const std::filesystem::path& path);

/// The headers of the kinds that have no signature of their own, each checked with the fields that follow
/// its first bytes.
[[nodiscard]] bool netpbm(std::span<const uint8_t> head);
[[nodiscard]] bool icon(std::span<const uint8_t> head);
[[nodiscard]] bool pcx(std::span<const uint8_t> head);
[[nodiscard]] bool tga(std::span<const uint8_t> head);
[[nodiscard]] bool sgi(std::span<const uint8_t> head);
[[nodiscard]] bool fits(std::span<const uint8_t> head);
[[nodiscard]] bool xwd(std::span<const uint8_t> head);
[[nodiscard]] bool xbm(std::span<const uint8_t> head);

} // namespace PictureSignatures

} // namespace plivok
