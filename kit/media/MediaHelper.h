#pragma once

#include "base/Clock.h"
#include "base/Task.h"
#include "kit/media/PackedFile.h"
#include "kit/media/SanitizedFile.h"
#include "kit/media/ShareType.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>
#include <utility>

namespace plivok {

class ProcessRunner;

/// The application's side of the media helper program, which alone links the codecs. Each call runs
/// one helper process for one file. The helper writes into a fresh staging folder and only a complete
/// result is moved out of it, so a crash, a hang past the limit or a cancel leaves nothing behind;
/// destroying a waiting task ends the process.
class MediaHelper {
public:
    /// `program` is the helper; `scratch` is a private folder for what is read back and not kept.
    MediaHelper(ProcessRunner& runner, std::filesystem::path program, std::filesystem::path scratch,
                Duration limit = std::chrono::minutes{10});

    /// The helper beside the running program.
    [[nodiscard]] static std::filesystem::path besideThisProgram();

    /// A clean copy in `folder`. Throws MediaSanitizerError: the helper's own verdict, `tooLarge` for a
    /// helper the kernel ended at its limits, or `helperFailed`; NotAFileError when the helper found no
    /// regular file at the path.
    [[nodiscard]] Task<SanitizedFile> sanitize(ShareSource source, std::filesystem::path folder);
    /// A JPEG of a HEIF photo in `folder`, and its display name; none for anything else. A name already
    /// taken in `folder` puts the JPEG in a fresh sub-folder. Throws JPEGConverterError or
    /// MediaSanitizerError(`helperFailed` or `tooLarge`), or NotAFileError as `sanitize` does.
    [[nodiscard]] Task<std::optional<std::pair<std::filesystem::path, QString>>>
    convertToJPEG(std::filesystem::path file, QString name, std::filesystem::path folder);
    /// A smaller lossless form in `folder`, or none. Never throws but for a cancel.
    [[nodiscard]] Task<std::optional<PackedFile>> pack(std::filesystem::path file, QString type, ItemKind kind,
                                                       int64_t size, std::filesystem::path folder);
    /// The JPEG that goes in front of a shared file, or none.
    [[nodiscard]] Task<std::optional<QByteArray>> poster(SanitizedFile file);
    /// A JPEG picture of an image or a video for a tile of `side` pixels, or none.
    [[nodiscard]] Task<std::optional<QByteArray>> preview(std::filesystem::path file, int side);
    /// The picture's pixels as a PNG without metadata, or none when they cannot be decoded.
    [[nodiscard]] Task<std::optional<QByteArray>> png(QByteArray picture);
    /// A photo as a PNG for another program's paste: upright and without metadata, made smaller when it has
    /// more than `mostPixels`; none when it cannot be decoded or takes longer than `limit`.
    [[nodiscard]] Task<std::optional<QByteArray>>
    pastePicture(std::filesystem::path file, std::int64_t mostPixels = pasteMostPixels, Duration limit = pasteLimit);
    /// A paste holds at most this many pixels (a 48-megapixel photo comes out at about 4,700 by 3,500, a
    /// phone's usual 12 megapixels whole), so that what another program reads stays a few tens of megabytes;
    /// and it is given up after this long.
    static constexpr std::int64_t pasteMostPixels = std::int64_t(1) << 24;
    static constexpr Duration pasteLimit = std::chrono::seconds{30};
    /// The length of a video or a recording in seconds, or none.
    [[nodiscard]] Task<std::optional<double>> duration(std::filesystem::path file);

private:
    /// The helper's last JSON line; throws MediaSanitizerError: `tooLarge` for a helper the kernel ended
    /// at its limits, `helperFailed` for a crash, a hang, a start that failed, an exit without a whole
    /// readable line, or a failed exit after an answer that tells of no failure.
    Task<QJsonObject> run(QStringList arguments, std::optional<Duration> limit = std::nullopt);
    std::filesystem::path staging(const std::filesystem::path& inside) const;

    ProcessRunner& runner_;
    std::filesystem::path program_;
    std::filesystem::path scratch_;
    Duration limit_;
};

} // namespace plivok
