#pragma once

#include "base/RawValue.h"

#include <array>
#include <string_view>
#include <utility>

namespace plivok {

/// How one attempt at a delivery ended. A run that was stopped has no outcome at all.
enum class ReceiveOutcome {
    received,  ///< handed over now or before, or the relay no longer has it: receipt "received"
    rejected,  ///< refused as damaged, too old or not allowed from this sender: receipt "rejected"
    discarded, ///< the relay says the share is gone: no receipt, done
    held,      ///< the sender waits for the owner's decision: no receipt, tried again after a restart
};

constexpr auto rawValues(ReceiveOutcome)
{
    return std::array{std::pair{ReceiveOutcome::received, std::string_view{"received"}},
                      std::pair{ReceiveOutcome::rejected, std::string_view{"rejected"}},
                      std::pair{ReceiveOutcome::discarded, std::string_view{"discarded"}},
                      std::pair{ReceiveOutcome::held, std::string_view{"held"}}};
}

} // namespace plivok
