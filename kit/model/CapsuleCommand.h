#pragma once

#include "base/Json.h"

#include <QString>

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace plivok {

/// What the phone asks the Mac to do with the capsules waiting there. The id is not checked here;
/// the store checks it before it names anything on disk.
struct CapsuleCommand {
    enum class Verb { now, cancel, list };

    Verb verb = Verb::list;
    std::optional<QString> capsule;

    static auto json()
    {
        return Json::fields(Json::field("do", &CapsuleCommand::verb), Json::field("capsule", &CapsuleCommand::capsule));
    }

    friend bool operator==(const CapsuleCommand&, const CapsuleCommand&) = default;
};

constexpr auto rawValues(CapsuleCommand::Verb)
{
    using namespace std::string_view_literals;
    using Verb = CapsuleCommand::Verb;
    return std::array{std::pair{Verb::now, "now"sv}, std::pair{Verb::cancel, "cancel"sv},
                      std::pair{Verb::list, "list"sv}};
}

} // namespace plivok
