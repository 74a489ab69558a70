/*
 * Compares UserRecord::current() with the entry getent prints for the same real user id, so the
 * expected values do not come from variables such as HOME.
 */
#include "platform/UserRecord.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <unistd.h>

namespace plivok {
namespace {

TEST(UserRecord, GivesTheHomeAndShellThatTheUserDatabaseHolds)
{
    // The same entry as the system's own tool reads it: name:password:uid:gid:gecos:home:shell.
    QProcess getent;
    getent.start(QStringLiteral("getent"), {QStringLiteral("passwd"), QString::number(::getuid())});
    ASSERT_TRUE(getent.waitForFinished(10000));
    // Splitting keeps empty parts, so an entry without a gecos text still has seven fields.
    const auto fields = QString::fromUtf8(getent.readAllStandardOutput()).trimmed().split(u':');
    ASSERT_EQ(fields.size(), 7) << "no entry for this user";
    const auto expected = [](const QString& field) {
        // An empty field is expected as no value, not as an empty path.
        return field.isEmpty() ? std::nullopt : std::optional(std::filesystem::path(field.toStdString()));
    };

    const auto record = UserRecord::current();

    EXPECT_EQ(record.home, expected(fields[5]));
    EXPECT_EQ(record.loginShell, expected(fields[6]));
}

} // namespace
} // namespace plivok
