#pragma once

#include "base/UnixTime.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace plivok::test {

/// Runs its tests in Warsaw's time zone, whose clocks move for summer inside the weeks the tests look at.
/// Wall times are read and written through the C library, not through the code under test.
class InWarsaw : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* zone = std::getenv("TZ"))
            saved_ = zone;
        ::setenv("TZ", "Europe/Warsaw", 1);
        ::tzset();
    }
    void TearDown() override
    {
        if (saved_)
            ::setenv("TZ", saved_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

    /// "2025-03-11 10:07" or "2025-03-11 10:07:30" on Warsaw's wall clock.
    static UnixTime local(const char* text)
    {
        std::tm parts{};
        const char* rest = ::strptime(text, "%Y-%m-%d %H:%M", &parts);
        if (rest && *rest == ':')
            parts.tm_sec = std::atoi(rest + 1);
        parts.tm_isdst = -1;
        return UnixTime{double(std::mktime(&parts))};
    }

    /// "Tue 10:15" on Warsaw's wall clock.
    static std::string shown(UnixTime time)
    {
        const std::time_t seconds = std::time_t(time.seconds);
        std::tm parts{};
        ::localtime_r(&seconds, &parts);
        char text[32];
        std::strftime(text, sizeof text, "%a %H:%M", &parts);
        return text;
    }

private:
    std::optional<std::string> saved_;
};

} // namespace plivok::test
