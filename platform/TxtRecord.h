#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <map>

namespace plivok {

/// The key/value pairs of a DNS-SD TXT record. Keys are printable ASCII, kept in lower case; values
/// are bytes exactly as sent, and an entry sent without "=" has an empty value. What was read off the
/// network came from a stranger: it is bounded, and nothing about it is interpreted here.
using TxtRecord = std::map<QString, QByteArray>;

namespace Txt {

/// More entries than this in one record are dropped on reading.
inline constexpr int maxEntries = 128;

/// The record's strings, "key=value" each. Throws DiscoveryError (badTxt) for an entry that DNS-SD
/// cannot carry.
[[nodiscard]] QList<QByteArray> strings(const TxtRecord& record);

/// Reads a received record. As DNS-SD asks: keys are compared without regard to case and only the first
/// of a repeated key counts; strings with no key, or a key that is not printable ASCII, are skipped.
[[nodiscard]] TxtRecord read(const QList<QByteArray>& strings);

} // namespace Txt

} // namespace plivok
