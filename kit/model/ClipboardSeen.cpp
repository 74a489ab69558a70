/*
 * Compares a clipboard count with the stored one, where a stored 0 reads the same as nothing
 * stored.
 */
#include "kit/model/ClipboardSeen.h"

namespace plivok {

namespace {

constexpr QStringView key = u"clipboardChangeCount";

} // namespace

bool ClipboardSeen::hasChanged(qint64 count) const
{
    const qint64 seen = settings_.integer(key).value_or(0);
    return seen != 0 && seen != count;
}

void ClipboardSeen::remember(qint64 count)
{
    settings_.setInteger(key, count);
}

} // namespace plivok
