#pragma once

#include "base/ReadableFile.h"
#include "base/SecretBytes.h"
#include "kit/relay/RelayError.h"
#include "kit/relay/ShareKey.h"
#include "kit/relay/ShareMeta.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>

namespace plivok {

/// Byte sizes of sealed objects and descriptions. Readers elsewhere depend on them.
struct RelayFormat {
    static constexpr qsizetype segmentSize = 65'536;
    static constexpr qsizetype tagSize = 16;
    static constexpr qsizetype sealedSegmentSize = segmentSize + tagSize;
    static constexpr qsizetype maxMetaSize = 65'536;
    static constexpr qsizetype maxSealedMetaSize = maxMetaSize + 12 + tagSize;
};

/// End-to-end encryption of what the relay keeps for a parcel or share.
///
/// An object is its plaintext (prefix, then file) cut into segments of 65,536 bytes, each sealed with
/// AES-256-GCM under the object's own key and a nonce that names the segment's place and whether it is
/// the last; the sealed segments follow one another with nothing else between. So a segment moved,
/// borrowed from another object, cut off at the end or followed by more bytes fails to open.
///
/// The file operations stream through a few chunks of a megabyte, never the whole object: reading,
/// sealing and writing overlap on threads of their own. They block until done, so the main thread runs
/// them through offThread. File failures are std::filesystem errors.
class RelayCrypto {
public:
    static constexpr std::string_view metaLabel = "pliv v1 meta";
    static constexpr std::string_view fileLabel = "pliv v1 file ";

    /// HKDF-SHA256 of the share key with an empty salt and `info`, 32 bytes.
    [[nodiscard]] static SecretBytes deriveKey(const ShareKey& key, QByteArrayView info);
    [[nodiscard]] static SecretBytes objectKey(const ShareKey& key, std::int64_t index);
    [[nodiscard]] static SecretBytes metaKey(const ShareKey& key);
    /// Three zero bytes, the index big-endian in eight, then 1 for the last segment or 0.
    [[nodiscard]] static std::array<std::uint8_t, 12> segmentNonce(std::uint64_t index, bool last);

    /// Writes the sealed object of `prefix` followed by the input's bytes to `output`, replacing any file
    /// there, and gives the bytes written. After a failure a partial output may remain; the caller
    /// discards it.
    static std::int64_t encryptFile(const std::filesystem::path& input, QByteArrayView prefix,
                                    const std::filesystem::path& output, const ShareKey& key, std::int64_t index);
    /// As above, from a file the caller opened and judged itself; `name` is for errors.
    static std::int64_t encryptFile(ReadableFile input, const std::filesystem::path& name, QByteArrayView prefix,
                                    const std::filesystem::path& output, const ShareKey& key, std::int64_t index);

    /// Writes the plaintext of a sealed object to `output` (0600), replacing any file there. On any
    /// failure, RelayError truncated or tampered included, no output is left behind.
    static void decryptFile(const std::filesystem::path& sealed, const std::filesystem::path& output,
                            const ShareKey& key, std::int64_t index);

    /// As decryptFile, for a sealed object of `size` bytes that a download is still writing.
    /// `beyond(at)` blocks until more than `at` bytes of the file are known to be on disk and gives how
    /// many are; it throws to give up, and that exception passes on. Bytes are read only below what it
    /// gave, and read again where a download that started over has cut the file back.
    static void decryptGrowing(const std::filesystem::path& sealed, std::int64_t size,
                               const std::function<std::int64_t(std::int64_t at)>& beyond,
                               const std::filesystem::path& output, const ShareKey& key, std::int64_t index);

    /// Nonce, ciphertext and tag of the description's JSON. RelayError badMeta when the JSON passes
    /// 65,536 bytes or the nonce is not 12 bytes.
    [[nodiscard]] static QByteArray sealMeta(const ShareMeta& meta, const ShareKey& key, QByteArrayView nonce);
    /// RelayError badMeta for every fault: size, seal, JSON, or a version not accepted.
    [[nodiscard]] static ShareMeta openMeta(QByteArrayView sealed, const ShareKey& key,
                                            std::span<const std::int64_t> versions);
    [[nodiscard]] static ShareMeta openMeta(QByteArrayView sealed, const ShareKey& key);

    /// `base` plus the sealed size of each plain size. ArithmeticError on overflow.
    [[nodiscard]] static std::int64_t sealedSize(std::span<const std::int64_t> plainSizes, std::int64_t base);
    /// One tag per started segment, and one for the empty plaintext.
    [[nodiscard]] static std::int64_t sealedSize(std::int64_t plainSize);

    /// The sealed object of `plaintext` in memory, under an object key already derived.
    [[nodiscard]] static QByteArray sealData(QByteArrayView plaintext, QByteArrayView objectKey);
};

} // namespace plivok
