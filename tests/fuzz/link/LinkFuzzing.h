#pragma once

#include <QByteArrayView>

namespace plivok::fuzz {

/// Reads the input as everything a phone or a Mac reads off the local link: length prefixes, an item
/// header, a request and a reply. Whatever reads must write back to the same record, a header's name
/// must come out harmless, and checking a request's proofs must never throw.
void linkWire(QByteArrayView input);

} // namespace plivok::fuzz
