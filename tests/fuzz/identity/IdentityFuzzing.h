#pragma once

#include <QByteArrayView>

namespace plivok::fuzz {

/// Reads the input as a card link, as pasted text and as card JSON. Anything read must survive its own
/// link unchanged.
void cardLink(QByteArrayView input);

/// Reads the input as a signed person card, as raw card bytes under a signature, and as a sender proof
/// on a device card.
void personCard(QByteArrayView input);

} // namespace plivok::fuzz
