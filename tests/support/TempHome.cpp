/*
 * Builds a private folder tree on the first call of home(), points HOME and the XDG variables into
 * it, and removes it when the program's static objects are destroyed. freshFolder goes through
 * home(), so it sets up the environment too if it is called first. Code that reads these variables
 * has to run after that first call.
 */
#include "tests/support/TempHome.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace plivok::test {

namespace {

std::filesystem::path makeHome()
{
    const char* base = std::getenv("TMPDIR");
    // mkdtemp replaces the six X characters in this very buffer, so it must be writable, and the
    // root is taken from it only afterwards. An unset or empty TMPDIR gives /tmp.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/plivok-test-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary home");
    const std::filesystem::path root = pattern;
    const std::pair<const char*, const char*> folders[] = {
        {"HOME", "home"},
        {"XDG_CONFIG_HOME", "home/.config"},
        {"XDG_DATA_HOME", "home/.local/share"},
        {"XDG_CACHE_HOME", "home/.cache"},
        {"XDG_STATE_HOME", "home/.local/state"},
        {"XDG_RUNTIME_DIR", "runtime"},
    };
    for (const auto& [variable, relative] : folders) {
        const auto path = root / relative;
        std::filesystem::create_directories(path);
        // Sets mode 0700, whatever the umask left.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        ::setenv(variable, path.c_str(), 1);
    }
    ::setenv("XDG_DOWNLOAD_DIR", (root / "home/Downloads").c_str(), 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    return root;
}

struct Cleanup {
    std::filesystem::path root;
    ~Cleanup()
    {
        // Failures go into the error code, because an exception leaving a destructor would end the
        // program.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

} // namespace

const std::filesystem::path& home()
{
    static const Cleanup made{makeHome()};
    return made.root;
}

std::filesystem::path freshFolder(const char* stem)
{
    static std::atomic<int> counter{0};
    // One counter serves all stems, so relay-1 may be followed by case-2; the atomic increment
    // keeps the names apart between threads.
    auto path = home() / "cases" / (std::string(stem) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(path);
    return path;
}

void emptyFile(const std::filesystem::path& path)
{
    std::ofstream made(path, std::ios::trunc);
    if (!made)
        throw std::runtime_error("cannot make " + path.string());
}

} // namespace plivok::test
