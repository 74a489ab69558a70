#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace plivok {

/// Reads, transforms and writes a stream in chunks, each stage on a thread of its own, so that the disk
/// and the processor work at the same time. A few chunks are in flight at once, so memory stays at a
/// small fixed multiple of the chunk sizes whatever the stream's length.
///
/// Chunks reach the transform and the writer in the order read. The transform learns which chunk is the
/// last one: a chunk shorter than the input size, or else the chunk before the first empty one. The
/// input empty from the start still gives one empty last chunk.
///
/// The first exception of any stage stops the others and is thrown from run once every thread has
/// ended; no chunk after a failed transform is written.
class ChunkPipeline {
public:
    struct Stages {
        std::size_t inputSize = 0;
        std::size_t outputSize = 0;
        /// Fills the span as far as the input goes; fewer bytes only at its end.
        std::function<std::size_t(std::span<std::uint8_t> into)> read;
        /// Gives how much of `out` it filled. Runs on the calling thread.
        std::function<std::size_t(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, std::uint64_t chunk,
                                  bool last)>
            transform;
        std::function<void(std::span<const std::uint8_t> bytes)> write;
    };

    /// Chunks held at once: two by the reader while it looks ahead for the end, one each by the others.
    static constexpr std::size_t depth = 4;

    /// Gives the number of bytes written.
    static std::int64_t run(const Stages& stages);
};

} // namespace plivok
