#pragma once

#include "base/Clock.h"
#include "platform/Process.h"
#include "tests/support/Wait.h"

#include <QByteArray>
#include <QStringList>

namespace plivok::test {

/// Runs a tool of the display (xclip, xdotool) to its end while the event loop goes on serving it.
inline QByteArray tool(const char* program, const QStringList& arguments)
{
    SystemClock clock;
    ProcessRunner runner{clock};
    ProcessRun run;
    run.program = program;
    for (auto& argument : arguments)
        run.arguments.push_back(argument);
    run.searchPath = {"/usr/bin", "/bin"};
    run.environment = ProcessRunner::currentEnvironment();
    run.timeLimit = std::chrono::seconds{10};
    return test::run(runner.run(std::move(run))).output;
}

/// The window that the window manager itself holds as active (the root's property), 0 while none. Its
/// own keys, Alt+F4 among them, act on this window, which can come after the display's focus has moved.
inline unsigned long activeWindow()
{
    const QByteArray answer = tool("xprop", {"-root", "-notype", "_NET_ACTIVE_WINDOW"});
    const auto mark = answer.lastIndexOf('#');
    return mark < 0 ? 0 : answer.mid(mark + 1).trimmed().toULong(nullptr, 0);
}

} // namespace plivok::test
