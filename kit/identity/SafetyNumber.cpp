/*
 * Turns two keys into digit groups by sorting them, hashing the pair under a label and cutting up
 * the digest. Sorting makes the argument order irrelevant.
 */
#include "kit/identity/SafetyNumber.h"

#include "base/Sha256.h"
#include "kit/identity/SigningLabel.h"

#include <algorithm>

namespace plivok {

namespace {

bool lessBytes(QByteArrayView a, QByteArrayView b)
{
    // Compared as unsigned, since plain char may be signed and would then put 0x80 before 0x7F.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return std::uint8_t(x) < std::uint8_t(y); });
}

} // namespace

QStringList SafetyNumber::digits(QByteArrayView a, QByteArrayView b)
{
    const bool swap = lessBytes(b, a);
    QByteArray pair = (swap ? b : a).toByteArray();
    pair.append(swap ? a : b);
    const auto digest = Sha256::hash(labelledMessage(SigningLabel::safetyNumber, pair));
    QStringList groups;
    for (std::size_t g = 0; g < 6; ++g) {
        std::uint64_t n = 0;
        for (std::size_t i = 0; i < 5; ++i)
            n = (n << 8) | digest[5 * g + i];
        // Zero padding keeps five digits: 1200042 leaves 42 and prints as 00042.
        groups.append(QStringLiteral("%1").arg(n % 100000, 5, 10, QChar(u'0')));
    }
    return groups;
}

} // namespace plivok
