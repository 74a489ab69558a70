#include "tools/phone/PhoneRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>

namespace plivok::phone {

void say(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stderr);
}

int usageError(const std::exception& error)
{
    say(QStringLiteral("plivok-phone: %1\nTry 'plivok-phone --help'.\n").arg(QString::fromUtf8(error.what())));
    return 2;
}

std::optional<PairingLink> linkFromInput()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return std::nullopt;
    auto link = PairingLink::read(QString::fromUtf8(in.read(64 * 1024)));
    if (!link)
        say(QStringLiteral("plivok-phone: no pairing link could be read\n"));
    return link;
}

int runToEnd(std::function<Task<void>()> work)
{
    Scope scope{[](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& failure) {
            say(QStringLiteral("plivok-phone: %1\n").arg(QString::fromUtf8(failure.what())));
        }
        QCoreApplication::exit(1);
    }};
    QTimer::singleShot(0, QCoreApplication::instance(), [&] {
        scope.spawn([](std::function<Task<void>()> work) -> Task<void> {
            co_await work();
            QCoreApplication::exit(0);
        }(std::move(work)));
    });
    return QCoreApplication::exec();
}

} // namespace plivok::phone
