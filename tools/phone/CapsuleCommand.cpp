/*
 * Acts as a phone towards the Mac to leave files in a capsule, list capsules, or release or cancel
 * one. capsuleCommand parses the words, then reads the pairing link, then runs command() to its
 * end. Leaving goes its own way: it dials once for each file and sends the files one after another
 * under a shared id. The other verbs say hello, send a single request and print the capsules named
 * in the reply. An error the Mac reports to those requests is thrown as an exception.
 */
#include "tools/phone/CapsuleCommand.h"

#include "base/Clock.h"
#include "base/Task.h"
#include "capsules/Calendar.h"
#include "capsules/CapsuleDial.h"
#include "capsules/CapsuleWords.h"
#include "kit/link/HeldThrow.h"
#include "kit/link/PairingLink.h"
#include "kit/link/PlivRequest.h"
#include "kit/link/Uplink.h"
#include "kit/model/CapsuleTerm.h"
#include "tools/phone/PhoneOptions.h"
#include "tools/phone/PhoneRun.h"

#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace plivok::phone {

namespace {

// The limit passed for the hello and for the request after it, one by one; leave() dials with
// Uplink::dialTimeout instead.
constexpr auto answerTimeout = std::chrono::seconds{30};

struct Options {
    enum class Verb : std::uint8_t { leave, list, release, cancel };
    Verb verb = Verb::list;
    std::optional<Uplink::Endpoint> address;
    std::optional<QString> id;
    std::optional<qsizetype> slot;
    std::optional<double> at;
    bool sit = false;
    std::vector<QString> files;
};

// Options and plain words may come in any order. The words are only collected at first; the switch
// at the end decides by verb whether they are files, one capsule's id or a mistake.
Options parse(const QStringList& arguments)
{
    Options options;
    const QString verb = arguments.value(1);
    if (verb == u"leave")
        options.verb = Options::Verb::leave;
    else if (verb == u"list")
        options.verb = Options::Verb::list;
    else if (verb == u"release")
        options.verb = Options::Verb::release;
    else if (verb == u"cancel")
        options.verb = Options::Verb::cancel;
    else
        throw std::invalid_argument("capsule takes leave, list, release or cancel");
    std::vector<QString> words;
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        const QString& word = arguments[i];
        const auto value = [&] { return optionValue(arguments, i); };
        // True again for each word and changed only by the options that take a number: --slot 3x
        // sets it to false, and the error below names --slot.
        bool number = true;
        if (word == u"--address") {
            options.address = PhoneOptions::endpoint(value());
            if (!options.address)
                throw std::invalid_argument("--address takes HOST:PORT");
        } else if (word == u"--id") {
            options.id = value();
        } else if (word == u"--slot") {
            options.slot = value().toLongLong(&number);
        } else if (word == u"--at") {
            options.at = value().toDouble(&number);
        } else if (word == u"--sit") {
            options.sit = true;
        } else if (word.startsWith(u"--")) {
            throw std::invalid_argument("unknown option " + word.toStdString());
        } else {
            words.push_back(word);
        }
        if (!number)
            throw std::invalid_argument(word.toStdString() + " takes a number");
    }
    switch (options.verb) {
    case Options::Verb::leave:
        if (words.empty())
            throw std::invalid_argument("capsule leave needs at least one file");
        // The three are counted: --sit with --slot 2 makes 2 and is refused, while 0 is allowed
        // and means that the capsule opens now.
        if (int(options.slot.has_value()) + int(options.at.has_value()) + int(options.sit) > 1)
            throw std::invalid_argument("--slot, --at and --sit exclude each other");
        options.files = std::move(words);
        break;
    case Options::Verb::list:
        if (!words.empty())
            throw std::invalid_argument("capsule list takes no capsule");
        break;
    case Options::Verb::release:
    case Options::Verb::cancel:
        if (words.size() != 1)
            throw std::invalid_argument("name exactly one capsule");
        // Release and cancel are sure to have an id from here on, which command() relies on when
        // it prints it.
        options.id = words.front();
        break;
    }
    return options;
}

// "<id> <items> sit", "<id> <items> at <seconds>" or "<id> <items> now".
QString describe(const CapsuleTerm& term)
{
    // Sit is tested before the time, so a term with both shows as sit. The 'f' format with no
    // decimals keeps the seconds whole: 1700000000 would come out as 1.7e+09 in the default one.
    QString line = term.capsule + u' ' + QString::number(term.count);
    if (term.sit)
        return line + QStringLiteral(" sit");
    if (term.at)
        return line + QStringLiteral(" at ") + QString::number(*term.at, 'f', 0);
    return line + QStringLiteral(" now");
}

Task<void> leave(Options options, PairingLink link, Clock& clock)
{
    std::vector<OutgoingItem> items;
    items.reserve(options.files.size());
    for (const auto& file : options.files)
        items.push_back(OutgoingItem::file(file.toStdString()));

    // Read once, so that all files carry the same moment and the landing line printed at the end
    // is reckoned from it too.
    const UnixTime now = UnixTime::from(clock.now());
    const Calendar calendar = Calendar::current();
    // Stays at now if no option is given. parse() lets through at most one of the three, so the
    // order of the branches decides nothing.
    CapsuleSlot::When when = CapsuleSlot::When::now();
    // The slot is worked out from the current time and calendar, so the same number can stand for
    // another time in a later run.
    if (options.slot)
        when = CapsuleDial(now, calendar, true).slot(*options.slot).when;
    else if (options.sit)
        when = CapsuleSlot::When::sit();
    else if (options.at)
        when = CapsuleSlot::When::at(UnixTime{*options.at});

    // Chosen once, before the loop: the shared id is what joins the files into one capsule.
    const QString id = options.id.value_or(CapsuleTerm::newID());
    const auto to = co_await findMac(clock, link, options.address);
    const std::int64_t count = std::int64_t(items.size());
    for (std::int64_t index = 0; index < count; ++index) {
        // A new connection for each file, dialled once the release before it has ended. Three
        // files go out with index 0, 1 and 2 and a count of 3, so each term tells its place and
        // how many belong together. If one fails, the exception ends the loop and the files after
        // it are not sent.
        std::shared_ptr<MacConnection> connection =
            co_await Uplink::dial(to, link.deviceKey(), std::nullopt, Duration::zero(), Uplink::dialTimeout, clock);
        HeldThrow held(std::move(items[std::size_t(index)]), connection, {});
        co_await held.release(
            CapsuleTerm::make(id, when.date(), when.which() == CapsuleSlot::When::Case::sit, index, count, now));
    }
    // The cast is for %lld, as int64_t is plain long on some platforms. One file prints "1 item",
    // two print "2 items".
    std::printf("left capsule %s with %lld item%s\n", id.toUtf8().constData(), static_cast<long long>(count),
                count == 1 ? "" : "s");
    std::printf("%s\n", CapsuleWords::landing(when, now, calendar).toUtf8().constData());
}

Task<void> command(Options options, PairingLink link, Clock& clock)
{
    if (options.verb == Options::Verb::leave) {
        co_await leave(std::move(options), std::move(link), clock);
        co_return;
    }
    CapsuleCommand asked;
    // Release travels as the verb now; cancel and list keep their names.
    asked.verb = options.verb == Options::Verb::release  ? CapsuleCommand::Verb::now
                 : options.verb == Options::Verb::cancel ? CapsuleCommand::Verb::cancel
                                                         : CapsuleCommand::Verb::list;
    // Empty for a list unless --id was given; for release and cancel it is the capsule named on
    // the command line.
    asked.capsule = options.id;
    const auto to = co_await findMac(clock, link, options.address);
    // Only a paired device may ask about capsules, and a phone pairs by saying hello with its code.
    const auto hello =
        co_await Uplink::request(PlivRequest::hello(link.deviceID, std::nullopt, std::nullopt, link.deviceKey()), {},
                                 to, link.deviceKey(), clock, answerTimeout);
    // A refused hello ends the command here, before the capsule request is sent.
    if (hello.error)
        throw std::runtime_error("the Mac said: " + hello.error->toStdString());
    const auto reply =
        co_await Uplink::request(PlivRequest::capsuleCommand(asked), {}, to, link.deviceKey(), clock, answerTimeout);
    if (reply.error)
        throw std::runtime_error("the Mac said: " + reply.error->toStdString());
    if (options.verb == Options::Verb::release)
        std::printf("released %s\n", options.id->toUtf8().constData());
    else if (options.verb == Options::Verb::cancel)
        std::printf("cancelled %s\n", options.id->toUtf8().constData());
    // A reply without capsules counts as an empty list and prints nothing. After a release or
    // cancel, capsules in the reply are printed below the confirming line.
    for (const auto& term : reply.capsules.value_or(std::vector<CapsuleTerm>{}))
        std::printf("%s\n", describe(term).toUtf8().constData());
}

} // namespace

bool isCapsuleCommand(const QStringList& arguments)
{
    return !arguments.isEmpty() && arguments.front() == u"capsule";
}

QString capsuleUsage()
{
    return QStringLiteral(
        "       plivok-phone capsule leave [--address HOST:PORT] [--id ID] [--slot N | --sit | --at SECONDS] FILE...\n"
        "       plivok-phone capsule list|release ID|cancel ID [--address HOST:PORT]\n");
}

int capsuleCommand(const QStringList& arguments)
{
    Options options;
    try {
        options = parse(arguments);
    } catch (const std::invalid_argument& error) {
        return usageError(error);
    }
    // Read only after the words have passed, so a wrong command line is reported without waiting
    // for a link. Without a link the status is 2 as well.
    const auto link = linkFromInput();
    if (!link)
        return 2;
    SystemClock clock;
    // command() takes the options and the link by value into its coroutine frame but the clock by
    // reference, so the clock has to live here until the run is over.
    return runToEnd([&options, &link, &clock] { return command(std::move(options), *link, clock); });
}

} // namespace plivok::phone
