#pragma once

#include <QVariantMap>

namespace plivok {
class StandInSerwer;
}

namespace plivok::screens {

/// Puts on the stand-in server the records that a picture's state asks for, before the console signs in:
///
///   rekordy     by read ("teraz", "ruch", "maszyna" …), what it answers in place of its sample: the name
///               of another sample ("ruch-pusty"), or members laid over the sample as a JSON merge
///               patch, named as on the wire
///   certyfikat  days from now until the server's certificate expires; below 0 once it has expired
///   przerwa     how many values go missing from the middle of every current series of the reads, as
///               while the host was down
void seedRecords(StandInSerwer& server, const QVariantMap& state);

} // namespace plivok::screens
