#pragma once

#include <array>
#include <string_view>
#include <utility>

namespace plivok {

/// What an item is, on the local link and in a parcel's sealed description. Its raw value is the
/// JSON form; a text outside this list is refused, never mapped to a default.
enum class ItemKind { photo, video, file, text, request, card, agentHello, hold, ask };

constexpr auto rawValues(ItemKind)
{
    using namespace std::string_view_literals;
    return std::array{
        std::pair{ItemKind::photo, "photo"sv},
        std::pair{ItemKind::video, "video"sv},
        std::pair{ItemKind::file, "file"sv},
        std::pair{ItemKind::text, "text"sv},
        std::pair{ItemKind::request, "request"sv},
        std::pair{ItemKind::card, "card"sv},
        std::pair{ItemKind::agentHello, "agent-hello"sv},
        std::pair{ItemKind::hold, "hold"sv},
        std::pair{ItemKind::ask, "ask"sv},
    };
}

} // namespace plivok
