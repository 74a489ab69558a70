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

} // namespace plivok::test
