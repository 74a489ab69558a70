#pragma once

#include <QTimer>

#include <algorithm>
#include <chrono>

namespace plivok {

/// Counts the main loop's turns: a zero-delay timer that sets itself again each time it runs. A loop held
/// by work makes few turns, with long waits between them.
struct TurnCounter {
    using Steady = std::chrono::steady_clock;
    int turns = 0;
    Steady::duration longest{};
    Steady::time_point last = Steady::now();
    bool running = false;

    void start()
    {
        turns = 0;
        longest = {};
        last = Steady::now();
        running = true;
        QTimer::singleShot(0, [this] { turn(); });
    }
    void stop() { running = false; }
    void turn()
    {
        if (!running)
            return;
        const auto now = Steady::now();
        longest = std::max(longest, now - last);
        last = now;
        ++turns;
        QTimer::singleShot(0, [this] { turn(); });
    }
    [[nodiscard]] long long longestMs() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(longest).count();
    }
};

} // namespace plivok
