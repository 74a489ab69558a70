/*
 * Turns raw sleep and wake edges into paired signals, and holds a delay so that receivers can work
 * before the machine sleeps. The delay is used up by each sleep and asked for again at wake. Two
 * static helpers read the suspended time and the power supplies.
 */
#include "platform/Power.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>

namespace plivok {

SleepDelay& SleepDelay::operator=(SleepDelay&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

SleepDelay::~SleepDelay()
{
    if (fd_ >= 0)
        ::close(fd_);
}

Power::Power(std::unique_ptr<SleepSignals> source, QObject* parent) : QObject(parent), source_(std::move(source))
{
    source_->watch([self = std::weak_ptr(self_)](bool sleeping) {
        if (const auto power = self.lock())
            (*power)->changed(sleeping);
    });
    askForDelay();
}

// self_ is declared last and so destroyed first: callbacks from source_ find it expired while the
// other members go.
Power::~Power() = default;

void Power::changed(bool sleeping)
{
    if (sleeping == asleep_)
        return; // an edge seen twice, or a wake whose sleep was missed
    // Set before the signals, so that receivers calling asleep() see the new state.
    asleep_ = sleeping;
    if (sleeping) {
        emit goingToSleep();
        delay_ = SleepDelay{};
    } else {
        emit wokeUp();
        askForDelay();
    }
}

void Power::askForDelay()
{
    if (asking_ || delay_.held())
        return;
    // Set before the call, because a source may grant at once and the callback's reset has to come
    // last.
    asking_ = true;
    source_->delay([self = std::weak_ptr(self_)](SleepDelay granted) {
        const auto power = self.lock();
        if (!power)
            return;
        (*power)->asking_ = false;
        if (!(*power)->asleep_) // granted while going down: holding it would only hold up the sleep
            (*power)->delay_ = std::move(granted);
    });
}

std::chrono::nanoseconds Power::timeAsleep()
{
    const auto read = [](clockid_t clock) {
        timespec now{};
        ::clock_gettime(clock, &now);
        return std::chrono::seconds{now.tv_sec} + std::chrono::nanoseconds{now.tv_nsec};
    };
    // The boot clock counts through suspend and the monotonic clock does not.
    const auto monotonic = read(CLOCK_MONOTONIC);
    const auto boot = read(CLOCK_BOOTTIME);
    // With the boot clock at 500 s and the monotonic one at 380 s, this gives 120 s.
    return std::max(boot - monotonic, std::chrono::nanoseconds{0});
}

bool Power::hasInternalBattery(const std::filesystem::path& sources)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(sources, error)) {
        const auto word = [&](const char* name) {
            std::string text;
            std::ifstream(entry.path() / name) >> text;
            return text;
        };
        // A missing file reads as an empty word, so a battery without a scope counts as the
        // machine's own.
        if (word("type") == "Battery" && word("scope") != "Device")
            return true;
    }
    return false;
}

} // namespace plivok
