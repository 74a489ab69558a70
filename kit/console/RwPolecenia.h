#pragma once

#include "kit/console/RwPolecenie.h"

#include <vector>

namespace plivok {

/// The commands waiting for a second key. A command that does not read, such as one whose id fails the
/// id check, is left out alone: the others still show, and `pominiete` says what was left out.
struct RwPolecenia {
    /// Reads the entries of the list that do not read as commands, one line each; never writes anything.
    struct LeftOut {
        [[nodiscard]] std::vector<QString> readField(const Json::Value* value, Json::Reader& reader) const;
        [[nodiscard]] std::optional<Json::Value> writeField(const std::vector<QString>&, const Json::Writer&) const
        {
            return std::nullopt;
        }
    };

    std::vector<RwPolecenie> polecenia;
    /// For each entry left out, its id when it has one as text (printable characters only, shortened),
    /// else its place in the list.
    std::vector<QString> pominiete;

    static auto json()
    {
        return Json::fields(
            Json::field("polecenia", &RwPolecenia::polecenia, Json::skippingBad(RwPolecenie::Czekajace{})),
            Json::field("polecenia", &RwPolecenia::pominiete, LeftOut{}));
    }
};

} // namespace plivok
