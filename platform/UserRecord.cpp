#include "platform/UserRecord.h"

#include <cerrno>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace plivok {

namespace {

std::optional<std::filesystem::path> given(const char* value)
{
    if (!value || !*value)
        return std::nullopt;
    return std::filesystem::path(value);
}

} // namespace

UserRecord UserRecord::current()
{
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? std::size_t(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // An entry larger than the buffer asks for a larger one; a megabyte is past any real entry.
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE
           && buffer.size() < (std::size_t(1) << 20))
        buffer.resize(buffer.size() * 2);
    if (!found)
        return {};
    return {.home = given(found->pw_dir), .loginShell = given(found->pw_shell)};
}

} // namespace plivok
