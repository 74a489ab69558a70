#include "platform/SharedStore.h"

#include <algorithm>

namespace plivok {

std::vector<QString> SharedStore::sortedWithPrefix(std::vector<QString> keys, QStringView prefix)
{
    // A null key is empty too, though QString says a null string starts with nothing.
    std::erase_if(keys, [&](const QString& key) { return !prefix.isEmpty() && !key.startsWith(prefix); });
    // Keys are unique, so any sort is stable. Code-point order, which is the byte order of UTF-8; UTF-16 units would
    // put U+E000 after emoji.
    std::ranges::sort(keys, [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    return keys;
}

} // namespace plivok
