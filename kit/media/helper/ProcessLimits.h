#pragma once

#include <cstdint>

namespace plivok {

/// What one helper process may take of the machine. The helper sets these on itself as it starts, so a
/// file that no bound of the routes foresaw still cannot take all of the memory or the processor: past
/// them an allocation fails, or the kernel ends the process with SIGXCPU. A limit is only ever lowered;
/// a lower one that the helper inherits stays.
class ProcessLimits {
public:
    /// Private memory the helper may take beyond what it holds as it starts. A 200-megapixel JPEG with
    /// every sample kept (4:4:4, 180 MB) peaks at 1.8 GB through its lossless copy or its re-encode and at
    /// 1.7 GB through a preview or a paste; the largest picture the routes take, 400 megapixels, at about
    /// twice that. Files are mapped, not read into this memory, so a long movie counts only by what is
    /// decoded of it, a few frames of a few hundred megabytes at most.
    static constexpr std::uint64_t mostMemory = std::uint64_t(4) << 30;
    /// Processor seconds, of all threads together. Copying a movie's tracks into a new container takes a
    /// few seconds a gigabyte; this is as long as the application waits for one file, so only several
    /// threads spinning at once reach it first.
    static constexpr std::uint64_t mostSeconds = 600;

    /// Sets both limits, and leaves the helper no core dump. False when the system refused one.
    static bool apply();
    /// Whether an allocation failed since this was last asked: the file needed more than the helper may
    /// take, whatever a library made of the failure.
    [[nodiscard]] static bool ranOutOfMemory();
    /// Notes a failed allocation that a library reported in its own way.
    static void noteOutOfMemory();
};

} // namespace plivok
