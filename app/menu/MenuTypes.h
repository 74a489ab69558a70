#pragma once

namespace plivok {

/// Makes `import Plivok.Menu` known to QML; safe to call more than once.
void registerMenuTypes();

} // namespace plivok
