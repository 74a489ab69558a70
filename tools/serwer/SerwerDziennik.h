#pragma once

#include "base/Ed25519.h"
#include "kit/console/ReruvuSigning.h"
#include "tools/serwer/SerwerFaults.h"
#include "tools/serwer/SerwerQuery.h"
#include "tools/serwer/SerwerStan.h"

#include <cstdint>
#include <string>

namespace plivok {

/// The audit log as the stand-in console server serves it: the newest entries an operator's role lets
/// him see, of one kind when asked, and the whole chain from an entry on. The faults armed for the log
/// change only what is served, never the state.
namespace SerwerDziennik {

using Doc = SerwerStan::Doc;

/// Everything a page needs besides the state.
struct Context {
    const Ed25519::PrivateKey& key; ///< signs an entry that a fault rewrites
    SerwerFaults::Log faults;
    std::int64_t page = 50; ///< entries per page of the chain
};

/// GET /v1/dziennik and GET /v1/dziennik/lancuch, for `person`.
[[nodiscard]] SerwerQuery::Answer answer(const Doc& state, const Doc& person, const std::string& path,
                                         const ReruvuQuery& query, const Context& context);

/// The entries as served: the faults' rewritten entry signed anew, the oldest and newest left out.
[[nodiscard]] Doc served(const Doc& state, const Context& context);

} // namespace SerwerDziennik

} // namespace plivok
