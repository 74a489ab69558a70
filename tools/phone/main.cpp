// The stand-in phone: pairs from a pairing link and throws files and texts at a listener.

#include "base/Clock.h"
#include "base/Strings.h"
#include "base/Task.h"
#include "kit/link/PairingLink.h"
#include "kit/link/Uplink.h"
#include "kit/parcels/SendFailure.h"
#include "kit/phone/SendLot.h"
#include "tools/phone/AskCommand.h"
#include "tools/phone/CapsuleCommand.h"
#include "tools/phone/HandOver.h"
#include "tools/phone/LotLines.h"
#include "tools/phone/MacFinder.h"
#include "tools/phone/ParcelCommand.h"
#include "tools/phone/PhoneOptions.h"
#include "tools/phone/PhoneRun.h"
#include "tools/phone/TapeCommand.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cstdio>
#include <stdexcept>

using namespace plivok;

namespace {

// "\r 42%" on standard error whenever the whole percentage changes.
class ProgressLine {
public:
    // Drops the fraction, so 0.429 shows 42. The carriage return and the fixed width let each
    // value overwrite the last.
    void show(double fraction)
    {
        const int percent = int(fraction * 100);
        if (percent == shown_)
            return;
        shown_ = percent;
        std::fprintf(stderr, "\r%3d%%", percent);
        std::fflush(stderr);
    }
    void end() const
    {
        if (shown_ >= 0)
            std::fputs("\n", stderr);
    }

private:
    // Below any real percentage, so that the first call prints even 0%, and end adds no newline
    // when nothing was shown.
    int shown_ = -1;
};

// Finds the targets, connects to the first that answers and sends the items over that one
// connection; a failure while sending is not retried on another target. Runs as a coroutine, so it
// owns its options, link and items, while clock and lots must outlive it.
Task<void> throwTo(PhoneOptions options, PairingLink link, std::vector<OutgoingItem> items, Clock& clock,
                   phone::LotLines* lots)
{
    std::vector<Uplink::Endpoint> targets;
    if (options.address)
        targets.push_back(*options.address);
    else
        targets = co_await MacFinder::find(clock, link, options.findTimeout);
    if (targets.empty())
        throw std::runtime_error("no listener for this pairing link was found");

    std::unique_ptr<MacConnection> connection;
    std::exception_ptr failure;
    // Targets are dialled in order and the first connection wins. An error is kept only until the
    // next one replaces it, so if every dial fails the last one is thrown; the empty check above
    // ensures there was at least one.
    for (const auto& target : targets) {
        try {
            connection = co_await Uplink::dial(target, link.deviceKey(), std::nullopt, Duration::zero(),
                                               Uplink::dialTimeout, clock);
            break;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (!connection)
        std::rethrow_exception(failure);

    ProgressLine line;
    try {
        co_await Uplink::send(std::move(items), *connection, [&line, lots](double fraction) {
            line.show(fraction);
            if (lots)
                lots->sending(fraction);
        });
    } catch (...) {
        // Ends the progress line before the error travels on, so that the message starts on a line
        // of its own.
        line.end();
        throw;
    }
    line.end();
}

std::optional<QString> readLink(const std::optional<QString>& file)
{
    QFile in;
    const bool opened = !file || *file == u"-" ? in.open(stdin, QIODevice::ReadOnly)
                                               : (in.setFileName(*file), in.open(QIODevice::ReadOnly));
    if (!opened)
        return std::nullopt;
    // At most 65536 bytes are read, which bounds what an endless input can take.
    return QString::fromUtf8(in.read(qint64{64} * 1024));
}

// The throw as the phone's list of sent things shows it: to the computer of the pairing link.
SendLot throwLot(const PairingLink& link, const std::vector<PhoneOptions::Throw>& throws)
{
    using Kind = PhoneOptions::Throw::Kind;
    SendLot lot;
    lot.job = SendLot::throwJob(QUuid::createUuid());
    lot.route = SendLot::Route::mac;
    lot.to = link.macName;
    lot.letter = SendLot::letterFrom(link.macName);
    lot.symbol = SendLot::symbolFor(DeviceKind::mac);
    // Only a lone item of kind file is called by its file name; a lone photo or text is counted
    // like several items.
    const bool oneFile = throws.size() == 1 && throws.front().kind == Kind::file;
    lot.what = oneFile ? QFileInfo(throws.front().value).fileName() : tx("%lld rzeczy", qint64(throws.size()));
    const auto text = std::ranges::find(throws, Kind::text, &PhoneOptions::Throw::kind);
    if (text != throws.end())
        lot.excerpt = SendLot::excerptOf(text->value);
    return lot;
}

Task<void> throwAll(PhoneOptions options, PairingLink link, std::vector<OutgoingItem> items, Clock& clock,
                    phone::LotLines* lots)
{
    // Taken first, as the items are moved away below.
    const auto count = items.size();
    if (lots)
        lots->preparing();
    try {
        co_await throwTo(std::move(options), std::move(link), std::move(items), clock, lots);
    } catch (...) {
        // The lot is told of the failure, then the exception goes on to runToEnd, which says it
        // and gives 1.
        if (lots)
            lots->finished({SendLot::Phase::failed, {}, SendFailure::message(std::current_exception())});
        throw;
    }
    if (lots)
        lots->finished({SendLot::Phase::delivered, {}, {}});
    std::printf("sent %zu item%s\n", count, count == 1 ? "" : "s");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (const auto words = application.arguments().mid(1); phone::isHandOver(words))
        return phone::handOver(words);
    if (const auto words = application.arguments().mid(1); phone::isCapsuleCommand(words))
        return phone::capsuleCommand(words);
    // value(1) gives an empty string when there is no first word, where indexing would go out of
    // range. Only the first word is tested, so a file named ask, tape or parcel has to be given
    // with a path, as ./tape, or after --.
    if (application.arguments().value(1) == u"ask")
        return phone::askCommand(application.arguments().mid(1));
    if (application.arguments().value(1) == u"tape")
        return phone::tapeCommand(application.arguments().mid(1));
    // Gets the whole argument list, program name included, unlike the commands above.
    if (application.arguments().value(1) == u"parcel")
        return parcelCommand(application.arguments());
    PhoneOptions options;
    try {
        options = PhoneOptions::parse(application.arguments());
    } catch (const std::invalid_argument& error) {
        return phone::usageError(error);
    }
    // Help is checked before the empty list, so it needs no items; a bad option after --help still
    // fails in parse.
    if (options.help) {
        std::fputs(PhoneOptions::usage().toUtf8().constData(), stdout);
        std::fputs(phone::handOverUsage().toUtf8().constData(), stdout);
        std::fputs(phone::capsuleUsage().toUtf8().constData(), stdout);
        std::fputs(phone::askUsage().toUtf8().constData(), stdout);
        std::fputs(phone::tapeUsage().toUtf8().constData(), stdout);
        return 0;
    }
    if (options.throws.empty()) {
        phone::say(QStringLiteral("plivok-phone: nothing to throw\nTry 'plivok-phone --help'.\n"));
        return 2;
    }
    const auto text = readLink(options.linkFile);
    const auto link = text ? PairingLink::read(*text) : std::nullopt;
    if (!link) {
        phone::say(QStringLiteral("plivok-phone: no pairing link could be read\n"));
        return 2;
    }

    std::vector<OutgoingItem> items;
    for (const auto& item : options.throws) {
        if (item.kind == PhoneOptions::Throw::Kind::text) {
            items.push_back(OutgoingItem::text(item.value, QStringLiteral("text")));
            continue;
        }
        // A file that fails here ends the run with 1 before anything is dialled, so no part of the
        // batch is sent.
        try {
            items.push_back(
                OutgoingItem::file(item.value.toStdString(), std::nullopt,
                                   item.kind == PhoneOptions::Throw::Kind::photo ? ItemKind::photo : ItemKind::file));
        } catch (const std::exception& error) {
            phone::say(QStringLiteral("plivok-phone: %1\n").arg(QString::fromUtf8(error.what())));
            return 1;
        }
    }

    std::optional<phone::LotLines> lots;
    // Has to happen before the lambda below moves options away.
    if (options.lots)
        lots.emplace(throwLot(*link, options.throws));
    SystemClock clock;
    // The lambda moves out of options and items, so it may run only once; the references and the
    // pointer into lots stay valid because main waits in runToEnd.
    return phone::runToEnd([&options, &link, &items, &clock, &lots] {
        return throwAll(std::move(options), *link, std::move(items), clock, lots ? &*lots : nullptr);
    });
}
