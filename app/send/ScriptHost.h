#pragma once

#include "base/Clock.h"
#include "base/Task.h"

#include <QByteArray>
#include <QStringList>

namespace plivok {

/// Runs a script in the desktop's automation host and gives back what it printed. A host that cannot
/// run anything answers with status -1 and empty output, as a host that could not be started.
class ScriptHost {
public:
    struct Result {
        QByteArray output;
        QByteArray error;
        int status = -1;
    };

    virtual ~ScriptHost() = default;
    /// Never throws; a run that passes `timeout` is ended and answers with its status.
    [[nodiscard]] virtual Task<Result> run(QStringList arguments, Duration timeout) = 0;
};

/// The host of a desktop without a notes application that answers scripts: it never runs anything.
class NoScriptHost final : public ScriptHost {
public:
    [[nodiscard]] Task<Result> run(QStringList, Duration) override { co_return Result{}; }
};

} // namespace plivok
