#pragma once

#include "kit/phone/NowClip.h"
#include "kit/phone/NowCodecs.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <exception>
#include <filesystem>
#include <stop_token>
#include <string>

namespace plivok {

/// Why a still or a movie of a clip could not be written.
class NowExportFailure : public std::exception {
public:
    enum class Case {
        writer,    ///< the writer failed; `text` is its own words, else the step: HEIC, input, start, append, finish
        empty,     ///< the clip has no frames
        cancelled, ///< the export was asked to stop
    };

    explicit NowExportFailure(Case which, QString text = {});
    [[nodiscard]] Case which() const { return which_; }
    [[nodiscard]] const QString& text() const { return text_; }
    [[nodiscard]] const char* what() const noexcept override { return what_.c_str(); }

private:
    Case which_;
    QString text_;
    std::string what_;
};

/// Stills and movies of a clip, written by the codecs given.
namespace NowExport {

/// The HEIC file of a decoded frame at the lossy quality (0 … 1). Throws NowExportFailure.
[[nodiscard]] QByteArray heic(const NowPicture& picture, double quality, NowCodecs& codecs);

/// Writes frames `from` through `through` (brought into the clip; a range given backwards is the frame
/// `from` alone) as a QuickTime movie, the compressed frames passed through, fed from the key frame at or
/// before the first and shown from it to one frame's length after the last. The movie is written beside
/// `to` and takes its place only when complete: on any failure, or when `stop` is asked, the partial file
/// goes and whatever was at `to` stays. Throws NowExportFailure.
void movie(const NowClip& clip, std::ptrdiff_t from, std::ptrdiff_t through, const std::filesystem::path& to,
           NowCodecs& codecs, std::stop_token stop = {});

} // namespace NowExport

} // namespace plivok
