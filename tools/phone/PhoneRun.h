#pragma once

#include "base/Task.h"
#include "kit/link/PairingLink.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace plivok::phone {

/// Writes the text to standard error as it stands.
void say(const QString& text);

/// Says why the command line does not read, with the hint to --help; the exit code for it.
int usageError(const std::exception& error);

/// The pairing link written to standard input; nothing, said, when none reads.
[[nodiscard]] std::optional<PairingLink> linkFromInput();

/// Runs the work on the application's event loop until it ends: 0 when it succeeds, 1 with its error
/// said when it fails.
int runToEnd(std::function<Task<void>()> work);

} // namespace plivok::phone
