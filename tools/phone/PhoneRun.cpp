/*
 * Gives the phone's commands their shared plumbing: messages on standard error, option values, the
 * account and pairing link they start from, and the event loop that carries a coroutine to an exit
 * status. An exception thrown by the work ends in runToEnd, which says it and answers 1;
 * usageError answers 2 for a command line that does not read.
 */
#include "tools/phone/PhoneRun.h"

#include "base/PrivateFile.h"
#include "tools/phone/MacFinder.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <stdexcept>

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

QString optionValue(const QStringList& arguments, qsizetype& at)
{
    if (at + 1 >= arguments.size())
        throw std::invalid_argument(arguments[at].toStdString() + " needs a value");
    return arguments[++at];
}

RelayAccount accountFromFile(const UrlText& server, const std::filesystem::path& tokenFile)
{
    const auto bytes = PrivateFile::read(tokenFile);
    // Trimming lets the file end in a newline. A file that gives no bytes becomes an empty token
    // and meets the same check as a malformed one.
    const QString token = bytes ? QString::fromUtf8(bytes->trimmed()) : QString();
    if (!RelayAccount::isToken(token))
        throw std::invalid_argument("no relay token could be read from " + tokenFile.string());
    return RelayAccount{server, token};
}

Task<Uplink::Endpoint> findMac(Clock& clock, PairingLink link, std::optional<Uplink::Endpoint> address)
{
    if (address)
        co_return *address;
    const auto found = co_await MacFinder::find(clock, std::move(link), std::chrono::seconds{10});
    if (found.empty())
        throw std::runtime_error("no listener for this pairing link was found");
    co_return found.front();
}

std::optional<PairingLink> linkFromInput()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return std::nullopt;
    auto link = PairingLink::read(QString::fromUtf8(in.read(qint64{64} * 1024)));
    if (!link)
        say(QStringLiteral("plivok-phone: no pairing link could be read\n"));
    return link;
}

int runToEnd(std::function<Task<void>()> work)
{
    Scope scope{[](const std::exception_ptr& error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& failure) {
            say(QStringLiteral("plivok-phone: %1\n").arg(QString::fromUtf8(failure.what())));
        }
        QCoreApplication::exit(1);
    }};
    // The start waits for the loop, because QCoreApplication::exit does nothing before exec runs.
    // Capturing by reference holds, as this function stays in exec meanwhile.
    QTimer::singleShot(0, QCoreApplication::instance(), [&] {
        // The work is a parameter, not a capture: a parameter lives in the coroutine's frame,
        // while the closure is gone once spawn returns.
        scope.spawn([](std::function<Task<void>()> work) -> Task<void> {
            co_await work();
            QCoreApplication::exit(0);
        }(std::move(work)));
    });
    return QCoreApplication::exec();
}

} // namespace plivok::phone
