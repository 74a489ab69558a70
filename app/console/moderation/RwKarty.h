#pragma once

#include "kit/console/Reruvu.h"

namespace plivok {

/// A command card as a moderation screen prepares it: a new id, no reason yet, no receipt and no
/// answer, and a second key exactly for the kinds that need one.
[[nodiscard]] ReruvuKarta rwCommandCard(QString rodzaj, Json::Value dane, QString tytul, QString opis);

} // namespace plivok
