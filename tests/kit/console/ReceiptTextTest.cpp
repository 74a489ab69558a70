/*
 * Checks how rwReceiptText trims a receipt and bounds its length; blank or overlong text gives no
 * value, not a shortened one.
 */
#include "kit/console/ReruvuTypes.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

QString times(const QString& piece, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

TEST(ReceiptText, IsTrimmedAndHoldsOneTo200Characters)
{
    // Length is counted in characters as a reader sees them: 200 thumbs are 800 UTF-16 units and
    // still pass. Trimming comes first, so 200 letters with blank lines around them pass too.
    const QString thumb = QString::fromUtf8("\U0001F44D\U0001F3FD"); // one character, four UTF-16 units
    const QString accented = QStringLiteral("e\u0301");              // one character, two code points
    const struct {
        QString naKwit;
        std::optional<QString> receipt;
    } cases[] = {
        {"", std::nullopt},
        {" \t\n\r\n ", std::nullopt},
        {"\n\n" + times("a", 200) + "\n ", times("a", 200)},
        {times("a", 201), std::nullopt},
        {times(thumb, 200), times(thumb, 200)},
        {times(accented, 200) + "\t", times(accented, 200)},
        {times(accented, 201), std::nullopt},
        {"  Zablokowaliśmy nadawcę.\nDziękujemy. ", "Zablokowaliśmy nadawcę.\nDziękujemy."},
    };
    for (const auto& row : cases)
        EXPECT_EQ(rwReceiptText(row.naKwit), row.receipt) << row.naKwit.toStdString();
}

} // namespace
} // namespace plivok
