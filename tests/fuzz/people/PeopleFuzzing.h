#pragma once

#include <QByteArrayView>

namespace plivok::fuzz {

/// Reads the input as a people file, as a contact item and as a cards file. Whatever reads must
/// survive being written and read again, its dates within the last bit.
void peopleFile(QByteArrayView input);

} // namespace plivok::fuzz
