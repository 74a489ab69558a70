#include "app/shell/ShellRevealer.h"

#include "app/shell/StatusBarFront.h"

namespace plivok {

void ShellRevealer::reveal(Screen screen)
{
    if (auto* bar = statusBar_ ? statusBar_() : nullptr)
        bar->reveal(screen);
}

} // namespace plivok
