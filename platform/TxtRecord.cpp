#include "platform/TxtRecord.h"

#include "platform/DiscoveryError.h"

#include <algorithm>

namespace plivok::Txt {
namespace {

bool keyByte(char c)
{
    return c >= 0x20 && c <= 0x7e && c != '=';
}

bool validKey(QByteArrayView key)
{
    return !key.isEmpty() && std::all_of(key.begin(), key.end(), keyByte);
}

} // namespace

QList<QByteArray> strings(const TxtRecord& record)
{
    QList<QByteArray> list;
    for (const auto& [key, value] : record) {
        const auto name = key.toLatin1();
        if (key.size() != name.size() || !validKey(name) || name.size() + 1 + value.size() > 255)
            throw DiscoveryError(DiscoveryError::Kind::badTxt);
        list.append(name + '=' + value);
    }
    return list;
}

TxtRecord read(const QList<QByteArray>& strings)
{
    TxtRecord record;
    for (const auto& entry : strings) {
        if (record.size() >= std::size_t(maxEntries))
            break;
        const auto equals = entry.indexOf('=');
        const auto key = equals < 0 ? QByteArrayView(entry) : QByteArrayView(entry).first(equals);
        if (!validKey(key))
            continue;
        const auto value = equals < 0 ? QByteArray() : entry.mid(equals + 1);
        record.try_emplace(QString::fromLatin1(key).toLower(), value);
    }
    return record;
}

} // namespace plivok::Txt
