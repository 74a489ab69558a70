// Stands in for the desktop's keyring on the session bus it is started on, for tests only:
//   plivok-keyring [--delay MILLISECONDS]
// Takes the Secret Service's name, says "ready" once it has it, and keeps secrets in memory until it ends.
#include "tools/keyring/StandInKeyring.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const auto arguments = QCoreApplication::arguments();
    std::chrono::milliseconds delay{0};
    if (arguments.size() == 3 && arguments[1] == QLatin1String("--delay"))
        delay = std::chrono::milliseconds{arguments[2].toLongLong()};
    else if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: plivok-keyring [--delay MILLISECONDS]\n");
        return 2;
    }
    auto bus = QDBusConnection::sessionBus();
    plivok::StandInKeyring keyring{bus, delay};
    if (!bus.registerVirtualObject(QString::fromLatin1(plivok::StandInKeyring::root), &keyring,
                                   QDBusConnection::SubPath)
        || !bus.registerService(QStringLiteral("org.freedesktop.secrets"))) {
        std::fprintf(stderr, "plivok-keyring: the session bus has a keyring already, or there is no bus\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
