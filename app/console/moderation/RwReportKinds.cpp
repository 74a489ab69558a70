/*
 * Maps the report kinds to a label and to a first reason for blocking the sender, through exact
 * comparisons that end in a fallback, so an unknown key still gets an answer.
 */
#include "app/console/moderation/RwReportKinds.h"

#include "base/Strings.h"

namespace plivok {

QString rwReportKindLabel(const QString& rodzaj)
{
    if (rodzaj == u"podszywanie")
        return tx("Podszywanie");
    if (rodzaj == u"spam")
        return tx("Spam");
    if (rodzaj == u"nekanie")
        return tx("Nękanie");
    if (rodzaj == u"child")
        return tx("Wykorzystywanie dziecka");
    if (rodzaj == u"harm")
        return tx("Groźby albo nękanie");
    if (rodzaj == u"intimate")
        return tx("Nagie zdjęcia bez zgody");
    if (rodzaj == u"fraud")
        return tx("Oszustwo albo wirus");
    if (rodzaj == u"other")
        return tx("Coś innego nielegalnego");
    return tx("Inne");
}

QString rwSenderReasonKey(const QString& rodzaj)
{
    if (rodzaj == u"harm")
        return QStringLiteral("grozby");
    if (rodzaj == u"intimate")
        return QStringLiteral("nagie");
    if (rodzaj == u"fraud")
        return QStringLiteral("oszustwo");
    // Also the answer for kinds that have a label but no reason of their own: "podszywanie",
    // "spam", "nekanie", "child" and "other".
    return QStringLiteral("regulamin");
}

} // namespace plivok
