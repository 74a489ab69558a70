#pragma once

#include <QStringList>

namespace plivok::phone {

/// True when the command line asks for the identity hand-over: "sync" or "account" first.
[[nodiscard]] bool isHandOver(const QStringList& arguments);

/// Runs "sync" or "account" on the running application and gives the exit code.
///
/// sync: says hello, then hands the Mac this phone's card with the owner's person (key, signed card and,
/// with --handle, an @name claimed at the relay's directory); keeps an account the Mac mints for it, and
/// hands the Mac one of its own when the Mac asks. With an account the card names the phone's mailbox
/// there and says the phone takes requests, which `ask` then answers. account: says hello and hands the Mac an account
/// only.
[[nodiscard]] int handOver(const QStringList& arguments);

[[nodiscard]] QString handOverUsage();

} // namespace plivok::phone
