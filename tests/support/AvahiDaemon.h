#pragma once

#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <net/if.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

namespace plivok::test {

/// True only inside the private network namespace that tests/platform/avahi/netns.sh makes, never
/// against this machine's own daemon.
inline bool insideOwnNetwork()
{
    const char* inside = std::getenv("PLIVOK_NETNS");
    const char* config = std::getenv("PLIVOK_AVAHI_CONFIG");
    return inside && std::string_view(inside) == "inside" && config && std::filesystem::exists(config)
           && if_nametoindex("plivok0") != 0;
}

/// The namespace's daemon configuration.
inline std::filesystem::path avahiConfig()
{
    return std::getenv("PLIVOK_AVAHI_CONFIG");
}

/// An Avahi daemon of the test's own, started with posix_spawn rather than QProcess, whose way of
/// starting a child the thread sanitizer cannot follow, and ended by its process id.
class AvahiDaemon {
public:
    AvahiDaemon() = default;
    AvahiDaemon(const AvahiDaemon&) = delete;
    AvahiDaemon& operator=(const AvahiDaemon&) = delete;
    ~AvahiDaemon() { stop(); }

    void start(const std::filesystem::path& config = avahiConfig())
    {
        const std::string log = (home() / "avahi.log").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::string file = config.string();
        std::string program = "avahi-daemon";
        std::string options[] = {"--no-drop-root", "--no-chroot", "--no-rlimits", "-f"};
        char* argv[] = {
            program.data(), options[0].data(), options[1].data(), options[2].data(), options[3].data(), file.data(),
            nullptr};
        const int failed = posix_spawnp(&pid_, "avahi-daemon", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(failed, 0) << std::strerror(failed);
    }

    void stop()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
    }

private:
    pid_t pid_ = 0;
};

} // namespace plivok::test
