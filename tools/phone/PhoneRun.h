#pragma once

#include "base/Task.h"

#include <QString>

#include <exception>
#include <functional>

namespace plivok::phone {

/// Writes the text to standard error as it stands.
void say(const QString& text);

/// Says why the command line does not read, with the hint to --help; the exit code for it.
int usageError(const std::exception& error);

/// Runs the work on the application's event loop until it ends: 0 when it succeeds, 1 with its error
/// said when it fails.
int runToEnd(std::function<Task<void>()> work);

} // namespace plivok::phone
