#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

namespace plivok {

/// Why a file was refused. Nothing of it is left in the working folder.
class MediaSanitizerError : public std::runtime_error {
public:
    enum class Reason {
        unreadableImage, ///< an image by its bytes or its name that nothing could read or re-encode
        exportFailed,    ///< a video or sound that could not be copied into a clean container
        noVideoTrack,    ///< a movie in which neither a video nor a sound track could be used
        unreadableMovie, ///< a film or sound by its bytes or its type that no reader here opens
        fileSystem,      ///< copying or writing failed; `detail` says how
        helperFailed,    ///< the media helper crashed, hung or could not be started
        tooLarge,        ///< cleaning the file needed more memory or processor time than the helper may take
        notAFile,        ///< a pipe, a socket, a device or a folder lay where the file was; the client throws
                         ///< NotAFileError for it
    };

    explicit MediaSanitizerError(Reason reason, QString detail = {});

    [[nodiscard]] Reason reason() const { return reason_; }
    [[nodiscard]] const QString& detail() const { return detail_; }

    /// The text the helper and its client exchange for each reason.
    [[nodiscard]] static QString toText(Reason reason);
    [[nodiscard]] static std::optional<Reason> reasonFromText(QStringView text);

private:
    Reason reason_;
    QString detail_;
};

} // namespace plivok
