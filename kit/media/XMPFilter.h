#pragma once

#include "kit/media/Bytes.h"

#include <QByteArray>

#include <optional>
#include <span>
#include <string_view>

namespace plivok {

/// Keeps of an XMP packet only the top-level properties that describe the picture itself (gain maps, tone
/// maps, depth and matte data, the layout of multi-image photos) and drops every other property.
///
/// The packet is read by a small strict reader of our own: no document type, no entities beyond the five
/// predefined ones and character references, nothing fetched, nesting bounded. Anything it does not accept
/// is treated as unreadable and the packet is removed, never passed on.
namespace XMPFilter {

struct Namespace {
    std::string_view uri;
    std::string_view prefix;
};

/// The eleven namespaces whose top-level properties survive, with the prefix a rebuilt packet gives them.
std::span<const Namespace> keptNamespaces();

/// The image library's bookkeeping namespace. Its properties never stay: a packet holding nothing else is
/// removed, and beside kept properties they make the packet rebuilt without them.
inline constexpr std::string_view imageLibraryNamespace = "http://ns.apple.com/ImageIO/1.0/";

struct Outcome {
    enum class Kind {
        unchanged, ///< nothing needs to go: keep the packet byte for byte
        removed,   ///< nothing may stay, or the packet cannot be read: take the packet out
        rewritten, ///< replace the packet by `bytes`
    };
    Kind kind = Kind::removed;
    QByteArray bytes;

    bool operator==(const Outcome&) const = default;
};

/// `unchanged` only when the packet holds nothing but its wrapper, whitespace and kept properties: text
/// anywhere else (a comment, an instruction, loose text, another element, an unused declaration) makes it
/// rebuilt from the kept properties alone. Costs time in proportion to the packet's length.
Outcome filter(ByteView packet);

/// For cleaners that patch in place: nothing when the packet may stay, else a replacement of exactly the
/// packet's length (the rewrite padded with blanks, or an empty packet when the rewrite does not fit).
std::optional<QByteArray> filterKeepingLength(ByteView packet);

/// Serialized XMP without whitespace between tags, without the tool-name attribute, with one blank before
/// each namespace declaration, trimmed.
QByteArray compact(ByteView serialized);

/// A valid empty packet of exactly `length` bytes; below 109 bytes, blanks only.
QByteArray emptyPacket(std::int64_t length);

} // namespace XMPFilter
} // namespace plivok
