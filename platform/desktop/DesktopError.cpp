#include "platform/desktop/DesktopError.h"

#include <cstring>
#include <system_error>

namespace plivok {

namespace {

std::string describe(DesktopError::Case reason, const std::filesystem::path& path, int code)
{
    static constexpr const char* words[] = {"unfit path", "write", "trash", "copy", "swap", "busy", "no access"};
    std::string text = words[int(reason)];
    text += ": " + path.string();
    if (code)
        text += std::string(": ") + std::generic_category().message(code);
    return text;
}

} // namespace

DesktopError::DesktopError(Case reason, const std::filesystem::path& path, int code)
    : std::runtime_error(describe(reason, path, code)), reason_(reason), code_(code)
{
}

} // namespace plivok
