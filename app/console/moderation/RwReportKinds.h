#pragma once

#include <QString>

namespace plivok {

// What a reporter says is wrong, as the server names it in a report's `rodzaj`. Keys are compared exactly:
// "Spam" is no known kind. Pure; any thread.

/// The label every screen shows for a kind, in the interface language; "Inne" for an unknown key.
QString rwReportKindLabel(const QString& rodzaj);
/// The reason a blocked sender is first offered for a kind: "grozby", "nagie", "oszustwo" or "regulamin".
QString rwSenderReasonKey(const QString& rodzaj);

} // namespace plivok
