#include "base/FileMode.h"

#include <fstream>
#include <string>

namespace plivok::FileMode {

namespace {

/// Read from the kernel's status of this process: setting the umask to learn it would change it, for a
/// moment, for every thread.
std::filesystem::perms umask()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("Umask:"))
            try {
                return std::filesystem::perms(std::stoul(line.substr(6), nullptr, 8) & 0777);
            } catch (const std::exception&) {
                break;
            }
    return std::filesystem::perms(022); // kernels before 4.7 do not say; the usual default
}

} // namespace

std::filesystem::perms usual()
{
    using std::filesystem::perms;
    constexpr auto readWrite = perms::owner_read | perms::owner_write | perms::group_read | perms::group_write
                               | perms::others_read | perms::others_write;
    return readWrite & ~umask();
}

bool makeUsual(const std::filesystem::path& file) noexcept
{
    std::error_code error;
    std::filesystem::permissions(file, usual(), std::filesystem::perm_options::replace, error);
    return !error;
}

} // namespace plivok::FileMode
