#pragma once

#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace plivok {

// What the people who reported a parcel sent by code learn of the decision: the reason a blocked sender is
// shown, the ready sentences for their receipts, and a mail to one of them. The receipt sentences and the
// mail are Polish whatever the console's language: they go to the reporters as written. Pure; any thread.

/// The text of a sender reason key ("grozby", "nagie", "oszustwo"), in the interface language; any other
/// key gives the breach of the terms.
QString rwReasonText(const QString& powod);

/// The receipt sentences for a block of the sender, a withheld code, and a report that led to nothing.
std::vector<QString> rwDecisionSentences();

/// A new mail to the reporter at `adres`, greeting them by `imie` and naming their receipt `numer`, with
/// the decision as its body. Nothing for an address that is not one plain address: one that could add a
/// recipient, a header or a query to the link is refused rather than mended.
std::optional<QUrl> rwReplyMailURL(const QString& adres, const std::optional<QString>& imie,
                                   const std::optional<QString>& numer, const QString& decyzja);

} // namespace plivok
