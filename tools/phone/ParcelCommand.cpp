/*
 * Sends files to the computer as one parcel through the relay and reports the outcome as an exit
 * code. parcelCommand first gathers everything that can be wrong with the command line or the
 * files, then builds the sender and hands over to the Qt event loop. From there callbacks decide:
 * the uploader's progress or failure, or an exception caught by the scope, calls
 * QCoreApplication::exit, whose code exec returns. With --lots the same events are also told
 * through LotLines.
 */
#include "tools/phone/ParcelCommand.h"

#include "base/Json.h"
#include "base/PrivateFile.h"
#include "base/Strings.h"
#include "base/UrlText.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/DeviceIdentity.h"
#include "kit/parcels/ParcelSender.h"
#include "kit/parcels/SendFailure.h"
#include "kit/phone/SendLot.h"
#include "kit/relay/BoxClient.h"
#include "kit/relay/DirectUploader.h"
#include "platform/CurlHttpClient.h"
#include "tools/phone/LotLines.h"
#include "tools/phone/PhoneRun.h"
#include "tools/phone/PhoneState.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>
#include <QUuid>

#include <cstdio>
#include <stdexcept>

namespace plivok {

namespace {

// Either state is set or relay, identity and to are all filled; parse lets no other mix through,
// and at least one file is present.
struct Options {
    QString relay;
    QString identity;
    QString to;
    std::optional<QString> tokenFile;
    std::optional<QString> state;
    std::vector<QString> files;
    bool lots = false;
};

QString usage()
{
    return QStringLiteral(
        "Usage: plivok-phone parcel --relay URL --identity FILE --to FILE [--token-file FILE] [--lots] FILE...\n"
        "       plivok-phone parcel --state DIR [--lots] FILE...\n"
        "Sends the files to the computer as one encrypted parcel through the relay, and waits until\n"
        "every object is uploaded.\n"
        "\n"
        "  --relay URL        the relay this phone's account is on\n"
        "  --identity FILE    the phone's device key, 32 bytes; made there when the file is absent\n"
        "  --to FILE          the computer's device card, JSON as the computer hands it out\n"
        "  --token-file FILE  the phone's account token, so the relay counts the parcel to it\n"
        "  --state DIR        all of these from what 'plivok-phone sync' keeps there: the phone's own key\n"
        "                     and account, and the card the computer last gave of itself\n"
        "  --lots             tell the parcel as the phone's send lot: a JSON line with the lot, then one\n"
        "                     for each state it passes through, with its status line\n"
        "\n"
        "The phone's own card, which the computer must know, is printed on standard output first.\n"
        "Exit status: 0 when every object is up, 1 when sending failed, 2 for a wrong command line.\n");
}

// Starts at word 2, past the program's name and the command, so it needs the full argument list,
// unlike the parse of the hand-over, which starts at 1.
Options parse(const QStringList& arguments)
{
    Options options;
    const auto value = [&](qsizetype& at) { return phone::optionValue(arguments, at); };
    bool onlyFiles = false;
    for (qsizetype at = 2; at < arguments.size(); ++at) {
        const QString& argument = arguments[at];
        // The test for onlyFiles comes first, so after "--" every word is a file: "-- --lots"
        // sends a file named --lots.
        if (onlyFiles || !argument.startsWith(u'-'))
            options.files.push_back(argument);
        else if (argument == u"--")
            onlyFiles = true;
        else if (argument == u"--relay")
            options.relay = value(at);
        else if (argument == u"--identity")
            options.identity = value(at);
        else if (argument == u"--to")
            options.to = value(at);
        else if (argument == u"--token-file")
            options.tokenFile = value(at);
        else if (argument == u"--state")
            options.state = value(at);
        else if (argument == u"--lots")
            options.lots = true;
        else
            throw std::invalid_argument("unknown option " + argument.toStdString());
    }
    if (options.state
        && (!options.relay.isEmpty() || !options.identity.isEmpty() || !options.to.isEmpty() || options.tokenFile))
        throw std::invalid_argument("--state stands for --relay, --identity, --to and --token-file");
    if (!options.state && (options.relay.isEmpty() || options.identity.isEmpty() || options.to.isEmpty()))
        throw std::invalid_argument("--relay, --identity and --to are needed");
    if (options.files.empty())
        throw std::invalid_argument("nothing to send");
    return options;
}

// The key is kept only in its file, which only its owner can read.
DeviceIdentity phoneKey(const std::filesystem::path& file)
{
    // A file of the wrong size is refused and not replaced, so a mistyped path cannot overwrite
    // something else with a new key.
    if (const auto bytes = PrivateFile::read(file)) {
        if (bytes->size() != X25519::keySize)
            throw std::runtime_error("the identity file does not hold a device key");
        return DeviceIdentity{X25519::PrivateKey::fromRaw(*bytes)};
    }
    DeviceIdentity made{X25519::PrivateKey::generate()};
    // Written before it is returned, so no card is printed for a key that failed to be stored.
    PrivateFile::write(made.privateKey().raw().view().toByteArray(), file);
    return made;
}

// The parcel as the phone's list of sent things shows it.
SendLot parcelLot(const DeviceCard& to, const std::vector<ShareSource>& sources)
{
    SendLot lot;
    // A fresh id each time: sending the same files twice gives two separate jobs.
    lot.job = SendLot::parcelJob(QUuid::createUuid());
    lot.route = SendLot::Route::device;
    lot.to = to.name;
    lot.letter = SendLot::letterFrom(to.name);
    lot.symbol = SendLot::symbolFor(to.kind);
    // One file is shown by its name, several by their number: three files give the translated text
    // with 3 in it.
    lot.what = sources.size() == 1 ? sources.front().name : tx("%lld plików", qint64(sources.size()));
    return lot;
}

} // namespace

// Everything the callbacks refer to is a local of this function, which is sound because exec
// returns only after the loop has ended.
int parcelCommand(const QStringList& arguments)
{
    Options options;
    DeviceCard to;
    std::optional<DeviceIdentity> identity;
    std::optional<RelayAccount> account;
    std::vector<ShareSource> sources;
    // Whatever throws in this block, unreadable cards and key files included, ends with exit code
    // 2 before anything is sent.
    try {
        // Looked for before parsing, so help is given even when the needed options are absent.
        if (arguments.contains(QStringLiteral("--help"))) {
            std::fputs(usage().toUtf8().constData(), stdout);
            return 0;
        }
        options = parse(arguments);
        if (options.state) {
            const std::filesystem::path folder = options.state->toStdString();
            // The hand-over's sync writes this card after it has saved the state, so a folder
            // holding the card has the phone's keys too.
            const auto card = PrivateFile::read(PhoneState::macCardFile(folder));
            if (!card)
                throw std::invalid_argument("no card of the computer in " + folder.string() + ": sync first");
            to = Json::decode<DeviceCard>(*card);
            const auto state = PhoneState::loadOrMake(folder, 0);
            identity = state.deviceIdentity();
            // May be empty when the phone has no account; the parcel is then sent without one.
            account = state.account;
        } else {
            const auto server = UrlText::parse(options.relay);
            if (!server)
                throw std::invalid_argument("not a relay address: " + options.relay.toStdString());
            const auto card = PrivateFile::read(options.to.toStdString());
            if (!card)
                throw std::invalid_argument("the computer's card cannot be read");
            to = Json::decode<DeviceCard>(*card);
            if (options.tokenFile)
                account = phone::accountFromFile(*server, options.tokenFile->toStdString());
            // Comes after the checks of relay, card and token, because it may create the key file
            // and a mistake in those should not leave one behind.
            identity = phoneKey(options.identity.toStdString());
        }
        for (const auto& file : options.files) {
            const QFileInfo info{file};
            if (!info.isFile())
                throw std::invalid_argument("not a file: " + file.toStdString());
            sources.push_back({info.absoluteFilePath().toStdString(), info.fileName(), ItemKind::file});
        }
    } catch (const std::exception& error) {
        phone::say(QStringLiteral("plivok-phone parcel: %1\nTry 'plivok-phone parcel --help'.\n")
                       .arg(QString::fromUtf8(error.what())));
        return 2;
    }

    const DeviceCard mine{*identity, DeviceKind::iphone, u"iPhone"};
    std::fputs((Json::encode(mine) + "\n").constData(), stdout);
    // Flushed so that a program reading through a pipe gets the card before the upload begins.
    std::fflush(stdout);

    std::optional<phone::LotLines> lots;
    // Constructing LotLines already prints the lot, so it has to come after the card.
    if (options.lots)
        lots.emplace(parcelLot(to, sources));

    // Each object from here to the scope uses ones declared before it. Destruction runs in
    // reverse, so the scope goes first, while the sender and uploader still exist.
    SystemClock clock;
    CurlHttpClient http{clock};
    DirectUploader uploader{http, clock};
    // With --state this is DIR/outgoing, otherwise a folder beside the identity file: /a/phone.key
    // gives /a/outgoing, and a bare phone.key gives outgoing in the current directory.
    const auto work = (options.state ? std::filesystem::path(options.state->toStdString())
                                     : std::filesystem::path(options.identity.toStdString()).parent_path())
                      / "outgoing";
    ParcelSender sender{identity->copy(),
                        uploader,
                        work,
                        [&](const UrlText& at) { return std::make_shared<BoxClient>(at, http, clock); },
                        {},
                        [&clock] { return clock.now(); }};
    uploader.onProgress = [&lots](const QString&, double fraction) {
        if (lots)
            lots->sending(fraction);
        // Success is decided here and not where send returns. At 1 the lot is first told as 100
        // percent sent and then as waiting.
        if (fraction >= 1) {
            // Every object is up; the parcel waits for the computer to pick it up.
            if (lots)
                lots->finished({SendLot::Phase::waiting, {}, {}});
            std::puts("sent");
            QCoreApplication::exit(0);
        }
    };
    // Upload failures arrive here and not as exceptions, so this path tells the lot and sets the
    // exit code itself.
    uploader.onFailure = [&lots](const QString&, const QString& reason) {
        if (lots)
            lots->finished({SendLot::Phase::failed, {}, {}});
        phone::say(QStringLiteral("plivok-phone parcel: upload failed (%1)\n").arg(reason));
        QCoreApplication::exit(1);
    };
    // Receives what the spawned send throws. Here the lot also gets a message made from the error,
    // while the text of the exception goes to say.
    Scope scope{[&lots](const std::exception_ptr& error) {
        if (lots)
            lots->finished({SendLot::Phase::failed, {}, SendFailure::message(error)});
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& failure) {
            phone::say(QStringLiteral("plivok-phone parcel: %1\n").arg(QString::fromUtf8(failure.what())));
        }
        QCoreApplication::exit(1);
    }};
    // Delayed until the loop runs, because QCoreApplication::exit has no effect before exec and an
    // early failure would otherwise leave the command waiting.
    QTimer::singleShot(0, [&] {
        if (lots)
            lots->preparing();
        // The lambda captures nothing on purpose. Its closure is gone once spawn's statement ends,
        // whereas parameters are kept in the coroutine's frame; only the sender is passed by
        // reference, and it outlives the scope.
        scope.spawn([](ParcelSender& sender, std::vector<ShareSource> sources, DeviceCard to,
                       std::optional<RelayAccount> account) -> Task<void> {
            co_await sender.send(std::move(sources), std::move(to), QString(), false, std::move(account), std::nullopt,
                                 std::nullopt, {});
        }(sender, std::move(sources), to, account));
    });
    return QCoreApplication::exec();
}

} // namespace plivok
