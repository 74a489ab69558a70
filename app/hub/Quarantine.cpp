/*
 * Writes two extended attributes by explicit length, so without a terminating zero, and sets the
 * mode last, whatever the attribute calls returned.
 */
#include "app/hub/Quarantine.h"

#include "base/FileMode.h"

#include <sys/xattr.h>

#include <string_view>

namespace plivok {

void Quarantine::mark(const std::filesystem::path& file) noexcept
{
    constexpr std::string_view publisher = "Plivok";
    constexpr std::string_view origin = "vesmarick:";
    ::setxattr(file.c_str(), "user.xdg.publisher", publisher.data(), publisher.size(), 0);
    ::setxattr(file.c_str(), "user.xdg.origin.url", origin.data(), origin.size(), 0);
    FileMode::makeUsual(file);
}

} // namespace plivok
