#pragma once

#include <QByteArrayView>

namespace plivok::fuzz {

/// The first byte gives the length of a ticket, which follows; the rest is a share id and a mailbox id on
/// two lines. Opens the ticket with fixed keys, and seals and opens one for that share and mailbox: a ticket
/// opens only for the share, mailbox and sender it was made for.
void parcelTicket(QByteArrayView input);

/// The fixed keys of parcelTicket: recipient, sender, as raw private keys.
QByteArray ticketRecipientKey();
QByteArray ticketSenderKey();

} // namespace plivok::fuzz
