#pragma once

#include "kit/console/RwPolecenie.h"

#include <vector>

namespace plivok {

/// The commands waiting for a second key.
struct RwPolecenia {
    std::vector<RwPolecenie> polecenia;

    static auto json() { return Json::fields(Json::field("polecenia", &RwPolecenia::polecenia)); }
};

} // namespace plivok
