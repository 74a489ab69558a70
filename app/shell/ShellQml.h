#pragma once

#include "app/ui/UiEnvironment.h"

class QQmlEngine;

namespace plivok {

/// Readies an engine for the shell's own screens, `import Plivok.Shell`, and the shared controls.
class ShellQml {
public:
    static void install(QQmlEngine& engine, UiEnvironment::Services services);
};

} // namespace plivok
