#pragma once

#include "base/Task.h"
#include "kit/media/PackedFile.h"
#include "kit/media/SanitizedFile.h"
#include "kit/model/ShareSource.h"

#include <QByteArray>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace plivok {

class MediaHelper;

/// What the share sender asks of the media code for each file: a clean copy, a preview to put in front of
/// it, and a smaller lossless form. Each writes only inside the folder it is given.
struct ShareMedia {
    std::function<Task<SanitizedFile>(ShareSource, std::filesystem::path)> sanitize;
    /// JPEG bytes, or nothing; never fails.
    std::function<Task<std::optional<QByteArray>>(SanitizedFile)> poster;
    /// Nothing when the file is sent as it is; never fails.
    std::function<Task<std::optional<PackedFile>>(SanitizedFile, std::int64_t, std::filesystem::path)> pack;

    /// Through the media helper program. `helper` must outlive every use.
    [[nodiscard]] static ShareMedia of(MediaHelper& helper);
};

} // namespace plivok
