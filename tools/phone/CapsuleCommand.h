#pragma once

#include <QStringList>

namespace plivok::phone {

/// True when the command line asks for capsules: "capsule" first.
[[nodiscard]] bool isCapsuleCommand(const QStringList& arguments);

/// Runs "capsule leave|list|release|cancel" against the running application and gives the exit code:
/// 0 done, 1 failed or refused by the Mac, 2 for a wrong command line.
///
/// leave: throws the files as one capsule that waits on the Mac, each item held with its term, and says
/// when it lands. The landing time is a slot of the dial (--slot N, 0 being at once), the owner's next
/// return (--sit) or an instant (--at SECONDS since 1970). list: one line per waiting capsule. release:
/// the capsule lands now. cancel: the capsule and its items go.
[[nodiscard]] int capsuleCommand(const QStringList& arguments);

[[nodiscard]] QString capsuleUsage();

} // namespace plivok::phone
