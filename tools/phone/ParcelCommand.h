#pragma once

#include <QStringList>

namespace plivok {

/// `plivok-phone parcel`: sends files to the computer as one end-to-end encrypted parcel through the
/// relay, with the device key and the account the phone holds, and waits until every object is up.
/// Gives the exit status: 0 sent, 1 failed, 2 for a wrong command line.
int parcelCommand(const QStringList& arguments);

} // namespace plivok
