#pragma once

#include "kit/model/RelayAccount.h"

namespace plivok {

/// Whether a relay account can be used at all: a server that passes the server rule (plain http only
/// to localhost, and only where the process allows it) and a well-formed token.
class RelayAccountCheck {
public:
    [[nodiscard]] static bool isAcceptable(const RelayAccount& account);
};

} // namespace plivok
