#pragma once

class QQmlEngine;

namespace plivok::StatusBarQml {

/// Makes the module's types known, once per process.
void registerTypes();
/// Readies `engine` for `import Plivok.StatusBar` (and the shared controls it uses).
void install(QQmlEngine& engine);

} // namespace plivok::StatusBarQml
