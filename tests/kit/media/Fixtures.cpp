/*
 * Makes picture fixtures with an external tool and moves whole files between disk and byte arrays.
 */
#include "tests/kit/media/Fixtures.h"

#include "tests/support/TempHome.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace plivok::test {

std::filesystem::path image(const QStringList& arguments, const QString& name)
{
    const auto path = freshFolder("fixture") / name.toStdString();
    tool(QStringLiteral("convert"), arguments + QStringList{QString::fromStdString(path.string())});
    return path;
}

QByteArray readAll(const std::filesystem::path& path)
{
    QFile file(QString::fromStdString(path.string()));
    // A file that can't be opened reads the same as an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeAll(const std::filesystem::path& path, const QByteArray& bytes)
{
    QFile file(QString::fromStdString(path.string()));
    // A failed assertion returns from this function alone, so the caller carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace plivok::test
