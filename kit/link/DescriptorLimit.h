#pragma once

#include <sys/resource.h>

#include <optional>

namespace plivok {

/// Lifts the soft limit of open descriptors to the hard one, for the whole process. The usual soft
/// default of 1024 dates from select(), which nothing here uses, while the listener holds one for every
/// connection and the rest of the program needs its own. Gives the soft limit in force afterwards, or
/// nothing when the system would not tell it. Called first thing in main.
inline std::optional<rlim_t> raiseDescriptorLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return std::nullopt;
    if (limit.rlim_cur != limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return limit.rlim_cur;
}

} // namespace plivok
