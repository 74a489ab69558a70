/*
 * Hands this phone's identity, and where needed a relay account, to the Mac that a pairing link
 * belongs to. Control goes from handOver through parse and linkFromInput into the coroutine run,
 * which talks to the Mac in a fixed order: hello first, because its reply carries the Mac's key
 * that every later request needs, then sync, then the account. PhoneState is the lasting side of
 * it, saved again after each step that adds something to keep. Errors travel as exceptions: those
 * from parse become a usage error, and those from run leave through runToEnd.
 */
#include "tools/phone/HandOver.h"

#include "base/Clock.h"
#include "base/PrivateFile.h"
#include "base/Task.h"
#include "kit/identity/KeyBytes.h"
#include "kit/identity/PersonCard.h"
#include "kit/identity/SignedPersonCard.h"
#include "kit/identity/Who.h"
#include "kit/link/PairingLink.h"
#include "kit/link/PlivRequest.h"
#include "kit/link/Uplink.h"
#include "kit/ownid/NameDirectory.h"
#include "kit/relay/BoxClient.h"
#include "platform/CurlHttpClient.h"
#include "tools/phone/PhoneOptions.h"
#include "tools/phone/PhoneRun.h"
#include "tools/phone/PhoneState.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace plivok::phone {

namespace {

// Applied to each request on its own, so a run with hello, sync and an account may wait three
// times this long for answers.
constexpr auto answerTimeout = std::chrono::seconds{30};

// An empty state path means that --state was not given. An unset optional leaves the stored value
// or the default in place, so owner and account survive from earlier runs.
struct Options {
    enum class Command : std::uint8_t { sync, account };
    Command command = Command::sync;
    std::filesystem::path state;
    std::optional<Uplink::Endpoint> address;
    std::optional<UrlText> relay;
    std::optional<std::filesystem::path> tokenFile;
    std::optional<QString> owner;
    std::optional<QString> handle;
    std::optional<QString> model;
    std::optional<QString> deviceName;
};

// Word 0 is the command, so options start at 1. Anything but "account" counts as sync here, which
// is why isHandOver has to be asked first.
Options parse(const QStringList& arguments)
{
    Options options;
    options.command = arguments.value(0) == u"account" ? Options::Command::account : Options::Command::sync;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& word = arguments[i];
        // optionValue works on the loop's own index, so an option's value is consumed with it and
        // not read as the next option.
        const auto value = [&] { return optionValue(arguments, i); };
        if (word == u"--state") {
            options.state = value().toStdString();
        } else if (word == u"--address") {
            options.address = PhoneOptions::endpoint(value());
            if (!options.address)
                throw std::invalid_argument("--address takes HOST:PORT");
        } else if (word == u"--relay") {
            options.relay = UrlText::parse(value());
            if (!options.relay)
                throw std::invalid_argument("--relay takes a URL");
        } else if (word == u"--token-file") {
            options.tokenFile = value().toStdString();
        } else if (word == u"--owner") {
            options.owner = value();
        } else if (word == u"--handle") {
            options.handle = value();
        } else if (word == u"--model") {
            options.model = value();
        } else if (word == u"--device-name") {
            options.deviceName = value();
        } else {
            throw std::invalid_argument("unknown option " + word.toStdString());
        }
    }
    if (options.state.empty())
        throw std::invalid_argument("--state DIR is needed: the phone keeps its keys there");
    // Both or neither: the comparison differs only when exactly one of the two was given.
    if (options.relay.has_value() != options.tokenFile.has_value())
        throw std::invalid_argument("--relay and --token-file go together");
    return options;
}

std::int64_t secondsNow(const Clock& clock)
{
    return std::chrono::duration_cast<std::chrono::seconds>(clock.now().time_since_epoch()).count();
}

// Turns an error in the reply into an exception that ends run. A reply without one passes, so this
// goes before any use of the reply's other fields.
void fail(const PlivResponse& reply)
{
    if (reply.error)
        throw std::runtime_error("the Mac said: " + reply.error->toStdString());
}

// Options and link are taken by value so that they live in the coroutine's frame across every
// wait. The clock is only referred to and must outlive the task.
Task<void> run(Options options, PairingLink link, Clock& clock)
{
    const auto now = secondsNow(clock);
    PhoneState state = PhoneState::loadOrMake(options.state, now);
    if (options.relay)
        state.account = accountFromFile(*options.relay, *options.tokenFile);
    if (options.owner)
        state.owner = *options.owner;
    // Saved before the first network call, so an account or owner name from the command line is
    // kept even when the Mac is not found.
    state.save(options.state);

    const Uplink::Endpoint to = co_await findMac(clock, link, options.address);
    const DeviceKey key = link.deviceKey();
    const auto ask = [&](PlivRequest request) {
        return Uplink::request(std::move(request), {}, to, key, clock, answerTimeout);
    };

    const auto hello = co_await ask(PlivRequest::hello(link.deviceID, options.model, options.deviceName, key));
    fail(hello);
    if (!hello.pub)
        throw std::runtime_error("the Mac has no device key yet; try again once it is set up");
    // Used twice below: the requests are made for this key, and it picks the Mac's own card out of
    // the sync reply.
    const QByteArray macKey = *hello.pub;

    const DeviceIdentity phone = state.deviceIdentity();
    const PersonIdentity owner = state.personIdentity();
    CurlHttpClient http(clock);

    std::optional<NameGift> gift;
    PersonCard person;
    person.person = owner.publicKey();
    // The sequence number is the time in seconds, so a card signed in a later second outranks an
    // earlier one without a stored counter.
    person.seq = now;
    person.at = now;
    person.born = state.born;
    person.name = state.owner;
    person.devices = {PersonCard::Device{phone.publicKey(), DeviceKind::iphone, std::nullopt, std::nullopt}};
    person.main = phone.publicKey();
    // The account may also come from an earlier run, so --handle works without --relay once the
    // state holds one. A refused claim throws here, before the Mac has been handed anything.
    if (options.handle) {
        if (!state.account)
            throw std::runtime_error(
                "an @name is claimed with the phone's relay account: give --relay and --token-file");
        // Set before signing, because both the card sent with the claim and the one signed for the
        // Mac below must carry the name.
        person.handle = *options.handle;
        NameDirectory names(state.account->server, http);
        const auto proof = co_await names.claim(SignedPersonCard::sign(person, owner), std::nullopt, owner.copy(),
                                                state.account->token);
        gift = NameGift{*options.handle, proof};
    }
    const SignedPersonCard signedPerson = SignedPersonCard::sign(person, owner);
    const QString name = options.deviceName.value_or(QStringLiteral("iPhone"));
    // A phone with an account has a mailbox there, and answers the computer's requests through it.
    DeviceCard bare(phone, DeviceKind::iphone, name);
    if (state.account) {
        const BoxKeys keys = state.mailbox();
        // Saved between taking the mailbox keys and registering them, so the relay never learns of
        // a box whose keys are not yet in the state folder.
        state.save(options.state);
        co_await BoxClient(state.account->server, http, clock).registerBox(keys, state.account->token);
        bare =
            DeviceCard(phone, DeviceKind::iphone, name, state.account->server, keys.box, keys.ownPost).withAsks(true);
    }
    // The sender proof names the mailbox too.
    const DeviceCard card = bare.withWho(Who::make(owner, phone.publicKey(), bare.server, bare.box, person.handle,
                                                   gift ? std::optional(gift->proof) : std::nullopt));

    bool handAccount = options.command == Options::Command::account;
    if (options.command == Options::Command::sync) {
        // Besides public cards this request carries the seed of the owner's private key and the
        // link's key, so its content must not be printed or logged.
        const auto reply =
            co_await ask(PlivRequest::sync(card, phone.privateKey(), macKey, state.account.has_value(), link.deviceID,
                                           link.key, bytesOf(owner.publicKey()).toByteArray(),
                                           owner.privateKey().seed().view().toByteArray(), signedPerson, gift));
        fail(reply);
        std::printf("synced: %zu cards\n", reply.cards ? reply.cards->size() : std::size_t{0});
        // The Mac's own card is where `parcel --state` sends to; a newer sync brings its newer mailbox.
        if (reply.cards)
            for (const auto& held : *reply.cards)
                if (bytesOf(held.pub) == QByteArrayView(macKey))
                    PrivateFile::write(Json::encode(held), PhoneState::macCardFile(options.state));
        // An account the phone already has is never replaced. The card just sent was built without
        // one and names no mailbox; the next run finds the account in the state and registers the
        // box.
        if (!state.account && reply.account) {
            state.account = *reply.account;
            state.save(options.state);
            std::printf("kept the account the Mac made\n");
        }
        // An unset answer counts as no.
        handAccount = reply.wantsAccount == true;
    }
    if (!handAccount)
        co_return;
    if (!state.account)
        throw std::runtime_error("the Mac wants an account and this phone has none: give --relay and --token-file");
    // The phone has the Mac's own token made under its account, as the Mac does for a phone.
    BoxClient box(state.account->server, http, clock);
    // The Mac gets a token of its own from this call; the phone's token only authorises it and is
    // not passed on.
    const QString token = co_await box.registerDevice(DeviceKind::mac, state.account->token);
    const auto reply = co_await ask(PlivRequest::relayAccount(RelayAccount{state.account->server, token}, card,
                                                              phone.privateKey(), macKey, link.deviceID, link.key));
    fail(reply);
    std::printf("handed the Mac an account\n");
}

} // namespace

bool isHandOver(const QStringList& arguments)
{
    return !arguments.isEmpty() && (arguments.front() == u"sync" || arguments.front() == u"account");
}

QString handOverUsage()
{
    return QStringLiteral(
        "       plivok-phone sync|account --state DIR [--address HOST:PORT] [--relay URL --token-file FILE]\n"
        "                    [--owner NAME] [--handle NAME] [--model iPhone|iPad] [--device-name NAME]\n");
}

int handOver(const QStringList& arguments)
{
    Options options;
    try {
        options = parse(arguments);
    } catch (const std::invalid_argument& error) {
        return usageError(error);
    }
    // Read only after the options have proved valid, so a wrong command line is reported without
    // waiting for input.
    const auto link = linkFromInput();
    if (!link)
        return 2;
    SystemClock clock;
    // The options are moved out, so this function may be called only once.
    return runToEnd([&options, &link, &clock] { return run(std::move(options), *link, clock); });
}

} // namespace plivok::phone
