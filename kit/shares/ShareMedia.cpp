/*
 * Binds the three media operations to one MediaHelper by forwarding each call to it; the lambdas
 * hold only a reference, so copies of the struct share the same helper.
 */
#include "kit/shares/ShareMedia.h"

#include "kit/media/MediaHelper.h"

namespace plivok {

ShareMedia ShareMedia::of(MediaHelper& helper)
{
    return {
        [&helper](ShareSource source, std::filesystem::path folder) {
            return helper.sanitize(std::move(source), std::move(folder));
        },
        [&helper](SanitizedFile file) { return helper.poster(std::move(file)); },
        [&helper](const SanitizedFile& file, std::int64_t size, std::filesystem::path folder) {
            return helper.pack(file.url, file.type, file.kind, size, std::move(folder));
        },
    };
}

} // namespace plivok
