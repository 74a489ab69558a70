#pragma once

#include <QByteArray>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <variant>
#include <vector>

namespace plivok {

/// What a byte-level cleaner made of a file: a description of the cleaned copy, never the copy itself.
/// Offsets and ranges refer to the source file exactly as the cleaner read it.
class CleanOutput {
public:
    /// A same-length overwrite at an absolute offset of the source: either the given bytes or a run of
    /// zero bytes, so that blanking a large box allocates nothing.
    struct Patch {
        std::int64_t offset = 0;
        QByteArray bytes;
        std::int64_t zeroes = 0; ///< used when bytes is empty

        static Patch with(std::int64_t offset, QByteArray bytes) { return {offset, std::move(bytes), 0}; }
        static Patch zeroed(std::int64_t offset, std::int64_t count) { return {offset, {}, count}; }
        std::int64_t length() const { return bytes.isEmpty() ? zeroes : bytes.size(); }
        bool operator==(const Patch&) const = default;
    };

    /// Bytes lower ..< upper of the source.
    struct Range {
        std::int64_t lower = 0;
        std::int64_t upper = 0;
        bool operator==(const Range&) const = default;
    };
    using Piece = std::variant<Range, QByteArray>;

    /// A copy of the source, overwritten by the patches in order (a later one wins), then cut to truncateTo.
    struct Patched {
        std::vector<Patch> patches;
        std::optional<std::int64_t> truncateTo;
        bool operator==(const Patched&) const = default;
    };
    /// A new file made of the pieces, in order.
    struct Assembled {
        std::vector<Piece> pieces;
        bool operator==(const Assembled&) const = default;
    };

    CleanOutput(Patched patched) : value_(std::move(patched)) {}
    CleanOutput(Assembled assembled) : value_(std::move(assembled)) {}

    const Patched* patched() const { return std::get_if<Patched>(&value_); }
    const Assembled* assembled() const { return std::get_if<Assembled>(&value_); }
    bool operator==(const CleanOutput&) const = default;

    /// Writes the cleaned copy of `source` to `destination`, which must not exist yet: it is created
    /// exclusively and never through a link, so the source can never be the one overwritten. Synced to disk
    /// before returning. Throws CleanError ("nie da się zapisać" when the destination cannot be created,
    /// "plik krótszy, niż był" when the source shrank since it was read) or std::system_error; a partly
    /// written destination is left for the caller to remove.
    void write(const std::filesystem::path& source, const std::filesystem::path& destination) const;

    /// Adjacent source ranges joined into one, so the writer copies in few large reads.
    static std::vector<Piece> coalescedPieces(const std::vector<Piece>& pieces);

private:
    std::variant<Patched, Assembled> value_;
};

} // namespace plivok
