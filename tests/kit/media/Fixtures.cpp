#include "tests/kit/media/Fixtures.h"

#include "tests/support/TempHome.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace plivok::test {

QByteArray tool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(120'000);
    const QByteArray out = process.readAllStandardOutput();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << " " << arguments.join(u' ').toStdString() << ": "
                                     << process.readAllStandardError().toStdString();
    return out;
}

std::filesystem::path image(const QStringList& arguments, const QString& name)
{
    const auto path = freshFolder("fixture") / name.toStdString();
    tool(QStringLiteral("convert"), arguments + QStringList{QString::fromStdString(path.string())});
    return path;
}

QByteArray readAll(const std::filesystem::path& path)
{
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeAll(const std::filesystem::path& path, const QByteArray& bytes)
{
    QFile file(QString::fromStdString(path.string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace plivok::test
