#pragma once

class QQmlEngine;

namespace plivok::StatusBarQml {

/// Readies `engine` for `import Plivok.StatusBar` (and the shared controls it uses).
void install(QQmlEngine& engine);

} // namespace plivok::StatusBarQml
