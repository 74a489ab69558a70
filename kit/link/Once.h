#pragma once

#include <mutex>

namespace plivok {

/// A one-shot guard: of everyone racing to finish one wait (the answer, a deadline, a failure), only
/// the first to claim it acts. Safe from any thread.
class Once {
public:
    /// True for the first caller only.
    [[nodiscard]] bool claim()
    {
        std::lock_guard hold{lock_};
        if (fired_)
            return false;
        fired_ = true;
        return true;
    }
    [[nodiscard]] bool claimed() const
    {
        std::lock_guard hold{lock_};
        return fired_;
    }

private:
    mutable std::mutex lock_;
    bool fired_ = false;
};

} // namespace plivok
