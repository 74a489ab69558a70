#pragma once

#include "base/Task.h"
#include "kit/relay/ShareKey.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

namespace plivok {

/// Opens a sealed object into its plaintext while a download is still writing it, segment by segment on
/// a thread of its own, so that the plaintext is whole soon after the last byte has come. The download
/// keeps its file, its checks and its resumption as they are; this only reads what it has put on disk.
///
/// Made, told and finished on one thread. Gone before `finish` has given success, it gives up: its
/// thread stops at its next wait for the download and leaves no plaintext behind.
class ObjectOpening {
public:
    ObjectOpening(std::filesystem::path sealed, std::int64_t size, std::filesystem::path plain, ShareKey key,
                  std::int64_t index);
    ~ObjectOpening();
    ObjectOpening(const ObjectOpening&) = delete;
    ObjectOpening& operator=(const ObjectOpening&) = delete;

    /// The download has the first `bytes` bytes of the object on disk.
    void reached(std::int64_t bytes);
    /// Once the download has succeeded: waits, off the calling thread, until the plaintext is whole.
    /// Throws RelayError truncated or tampered, or the disk's failure; then no plaintext is left.
    Task<void> finish();

    /// How many openings in this process wait, at this moment, for bytes their download has not yet
    /// written: what shows from outside that an opening has caught up with its download.
    [[nodiscard]] static std::size_t waiting();

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace plivok
