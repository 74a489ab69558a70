#pragma once

#include "base/RawValue.h"

#include <array>
#include <string_view>
#include <utility>

namespace plivok {

/// How a receiver treats whoever signed a delivery: known senders and paired agents may send anything,
/// unknown ones only a card, and deliveries of held senders wait for the owner.
enum class SenderTrust { known, unknown, held, agent };

constexpr auto rawValues(SenderTrust)
{
    return std::array{
        std::pair{SenderTrust::known, std::string_view{"known"}},
        std::pair{SenderTrust::unknown, std::string_view{"unknown"}},
        std::pair{SenderTrust::held, std::string_view{"held"}},
        std::pair{SenderTrust::agent, std::string_view{"agent"}},
    };
}

} // namespace plivok
