/*
 * Hashes and frames audit-log entries, each text under its own label line so that neither passes
 * for the other.
 */
#include "kit/console/ReruvuLog.h"

#include "kit/console/ReruvuSigning.h"

namespace plivok {

QString reruvuLogHash(const QString& previous, const QString& content)
{
    return lowerHexSha256("reruvu v1 dziennik\n" + previous.toUtf8() + '\n' + content.toUtf8());
}

QByteArray reruvuEntryStatement(const QString& entryHash)
{
    return "reruvu v1 wpis\n" + entryHash.toUtf8();
}

} // namespace plivok
