#pragma once

class QQmlEngine;

namespace plivok::ConsoleQml {

/// Makes the console module's types known, once per process.
void registerTypes();
/// Readies `engine` for `import Plivok.Console` (and the shared controls it uses).
void install(QQmlEngine& engine);

} // namespace plivok::ConsoleQml
