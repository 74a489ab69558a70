#pragma once

#include <QStringList>

namespace plivok::phone {

/// `plivok-phone ask`: opens the phone's mailbox on the relay, the one its synced card names, prints the
/// phone's card for it as one line of JSON, waits for one request from the computer and answers it: with
/// a file, with a refusal, or not at all. The account and the computer's card are those of the last sync
/// unless given. Gives the exit status: 0 done, 1 failed, 2 for a wrong command line.
[[nodiscard]] int askCommand(const QStringList& arguments);

[[nodiscard]] QString askUsage();

} // namespace plivok::phone
