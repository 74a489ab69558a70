#pragma once

class QQmlEngine;

namespace plivok::ConsoleQml {

/// Makes the types of the console's modules known, once per process.
void registerTypes();
/// Readies `engine` for `import Plivok.Console` and its rooms' modules (and the shared controls they use).
void install(QQmlEngine& engine);

} // namespace plivok::ConsoleQml
