#pragma once

#include "base/Clock.h"
#include "base/Task.h"
#include "base/UrlText.h"
#include "kit/link/PairingLink.h"
#include "kit/link/Uplink.h"
#include "kit/model/RelayAccount.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <filesystem>
#include <functional>
#include <optional>

namespace plivok::phone {

/// Writes the text to standard error as it stands.
void say(const QString& text);

/// Says why the command line does not read, with the hint to --help; the exit code for it.
int usageError(const std::exception& error);

/// The word after the option at `at`, which then points at that word. Throws std::invalid_argument
/// naming the option when the command line ends first.
[[nodiscard]] QString optionValue(const QStringList& arguments, qsizetype& at);

/// The account on `server` whose token the file holds. Throws std::invalid_argument when the file holds
/// no well-formed token.
[[nodiscard]] RelayAccount accountFromFile(const UrlText& server, const std::filesystem::path& tokenFile);

/// The pairing link written to standard input; nothing, said, when none reads.
[[nodiscard]] std::optional<PairingLink> linkFromInput();

/// The address given, else the first listener that answers for the link on the local network. Throws
/// when none is found.
[[nodiscard]] Task<Uplink::Endpoint> findMac(Clock& clock, PairingLink link, std::optional<Uplink::Endpoint> address);

/// Runs the work on the application's event loop until it ends: 0 when it succeeds, 1 with its error
/// said when it fails.
int runToEnd(std::function<Task<void>()> work);

} // namespace plivok::phone
