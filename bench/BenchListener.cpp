// A listener for the link benchmark: the real PlivListener on loopback, writing what it receives into a
// staging folder. It makes a fresh pairing, writes its link to a file only its owner can read, prints
// the port on standard output and serves until SIGTERM or SIGINT.
//
//   plivok-bench-listener STAGING LINKFILE

#include "base/Clock.h"
#include "base/Task.h"
#include "kit/link/Pairing.h"
#include "kit/link/PairingLink.h"
#include "kit/link/PlivListener.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>

using namespace plivok;

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: plivok-bench-listener STAGING LINKFILE\n");
        return 2;
    }
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGINT);
    sigaddset(&stopping, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr); // before any thread starts, so all inherit it
    const int signalFd = ::signalfd(-1, &stopping, SFD_CLOEXEC);

    QCoreApplication application(argc, argv);
    const QByteArray secret = Pairing::newKey();
    const QString deviceID = Pairing::newID();
    {
        const mode_t previous = ::umask(077);
        std::ofstream link(argv[2], std::ios::trunc);
        ::umask(previous);
        link << PairingLink{secret, QStringLiteral("Bench"), deviceID, Pairing::newID()}.url().text().toStdString()
             << '\n';
        if (!link)
            return 1;
    }

    PlivListener::Setup setup;
    setup.devices = {DeviceKey::device(deviceID, secret)};
    setup.staging = argv[1];
    setup.loopbackOnly = true;
    setup.onReceive = [](const ReceivedItem&) -> Task<std::optional<std::filesystem::path>> { co_return std::nullopt; };
    SystemClock clock;
    PlivListener listener(std::move(setup), clock);

    QSocketNotifier stop(signalFd, QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, &application, [] { QCoreApplication::exit(0); });
    Scope scope{[](const std::exception_ptr& error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "plivok-bench-listener: %s\n", failure.what());
        }
        QCoreApplication::exit(1);
    }};
    scope.spawn([](PlivListener& listener) -> Task<void> {
        const std::uint16_t port = co_await listener.start();
        std::printf("%u\n", unsigned(port));
        std::fflush(stdout);
    }(listener));
    const int status = application.exec();
    listener.stop(true);
    return status;
}
