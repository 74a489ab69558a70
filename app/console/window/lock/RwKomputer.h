#pragma once

#include "base/Task.h"

#include <QString>

namespace plivok {

/// Who sits at this computer, as the owner's command line names them.
namespace RwKomputer {

/// The user's full name: the first field of the account's GECOS entry; empty when there is none.
[[nodiscard]] QString fullName();

/// The computer's name: hostnamed's pretty name, else the host name; empty only when neither is known.
/// Never fails; never blocks the thread that awaits it.
[[nodiscard]] Task<QString> name();

} // namespace RwKomputer

} // namespace plivok
