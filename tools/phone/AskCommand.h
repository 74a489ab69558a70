#pragma once

#include <QStringList>

namespace plivok::phone {

/// `plivok-phone ask`: opens a mailbox on the relay that takes requests from the computer, prints the
/// phone's card for it as one line of JSON, waits for one request and answers it: with a file, with a
/// refusal, or not at all. Gives the exit status: 0 done, 1 failed, 2 for a wrong command line.
[[nodiscard]] int askCommand(const QStringList& arguments);

[[nodiscard]] QString askUsage();

} // namespace plivok::phone
