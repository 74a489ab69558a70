/*
 * Plays the phone's part in one request from the computer. askCommand checks the options, loads
 * the phone's state, the relay account and the computer's card, and hands them to an Answerer on
 * the event loop. Its run() opens the mailbox, prints the phone's card and starts the receiver;
 * the first request then reaches take(), which sends the reply. The program ends from callbacks: a
 * finished upload or the choice to ignore exits with 0, a failed upload or an exception in the
 * task with 1.
 */
#include "tools/phone/AskCommand.h"

#include "base/PrivateFile.h"
#include "capsules/AskParcel.h"
#include "capsules/AskWire.h"
#include "kit/identity/KeyBytes.h"
#include "kit/parcels/ParcelReceiver.h"
#include "kit/parcels/ParcelSender.h"
#include "kit/relay/DirectUploader.h"
#include "platform/CurlHttpClient.h"
#include "tools/phone/PhoneRun.h"
#include "tools/phone/PhoneState.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace plivok::phone {

namespace {

struct Options {
    enum class Reply : std::uint8_t { answer, decline, ignore };
    std::filesystem::path state;
    std::optional<UrlText> relay;
    std::optional<std::filesystem::path> tokenFile;
    std::optional<std::filesystem::path> to;
    Reply reply = Reply::ignore;
    std::optional<std::filesystem::path> answer;
};

Options parse(const QStringList& arguments)
{
    Options options;
    // Kept apart from options.reply, whose default is ignore, so that a missing choice can be told
    // from --ignore.
    std::optional<Options::Reply> reply;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& word = arguments[i];
        const auto value = [&] { return optionValue(arguments, i); };
        // Refuses a second choice even if it is the same one: --ignore --ignore throws too.
        const auto choose = [&](Options::Reply chosen) {
            if (reply)
                throw std::invalid_argument("--answer, --decline and --ignore exclude each other");
            reply = chosen;
        };
        if (word == u"--state") {
            options.state = value().toStdString();
        } else if (word == u"--relay") {
            options.relay = UrlText::parse(value());
            if (!options.relay)
                throw std::invalid_argument("--relay takes a URL");
        } else if (word == u"--token-file") {
            options.tokenFile = value().toStdString();
        } else if (word == u"--to") {
            options.to = value().toStdString();
        } else if (word == u"--answer") {
            choose(Options::Reply::answer);
            options.answer = value().toStdString();
        } else if (word == u"--decline") {
            choose(Options::Reply::decline);
        } else if (word == u"--ignore") {
            choose(Options::Reply::ignore);
        } else {
            throw std::invalid_argument("unknown option " + word.toStdString());
        }
    }
    if (options.state.empty())
        throw std::invalid_argument("--state DIR is needed: the phone keeps its keys there");
    // True when exactly one of the two is given. Giving neither is fine here, as the account can
    // then come from the phone's state.
    if (options.relay.has_value() != options.tokenFile.has_value())
        throw std::invalid_argument("--relay and --token-file go together");
    if (!reply)
        throw std::invalid_argument("say how to reply: --answer FILE, --decline or --ignore");
    options.reply = *reply;
    return options;
}

/// One request taken and answered; lives on the event loop until it ends the program.
class Answerer {
public:
    Answerer(Options options, PhoneState state, RelayAccount account, DeviceCard mac, Clock& clock)
        : options_(std::move(options)),
          state_(std::move(state)),
          account_(std::move(account)),
          mac_(std::move(mac)),
          clock_(clock),
          http_(clock),
          uploader_(http_, clock),
          sender_(
              state_.deviceIdentity(), uploader_, options_.state / "outgoing",
              [this](const UrlText& at) { return std::make_shared<BoxClient>(at, http_, clock_); }, {},
              [this] { return clock_.now(); })
    {
        // Success is told by the upload, not by the return of send(): the program ends once a
        // progress report reaches 1.
        uploader_.onProgress = [](const QString&, double fraction) {
            if (fraction >= 1)
                QCoreApplication::exit(0);
        };
        uploader_.onFailure = [](const QString&, const QString& reason) {
            say(QStringLiteral("plivok-phone ask: upload failed (%1)\n").arg(reason));
            QCoreApplication::exit(1);
        };
    }

    Task<void> run()
    {
        // The mailbox a sync named on the phone's card, so that the computer's requests come here.
        const BoxKeys keys = state_.mailbox();
        // Written before the box is registered and the card printed, so that what mailbox() left
        // in the state outlives a run that fails later.
        state_.save(options_.state);
        auto client = std::make_shared<BoxClient>(account_.server, http_, clock_);
        co_await client->registerBox(keys, account_.token);
        const DeviceCard mine =
            DeviceCard(state_.deviceIdentity(), DeviceKind::iphone, u"iPhone", account_.server, keys.box, keys.ownPost)
                .withAsks(true);
        // Printed only once the box is registered, so whoever takes the card from this line finds
        // the mailbox there. The flush matters because the program now waits, and a reader on a
        // pipe would wait with it.
        std::fputs((Json::encode(mine) + "\n").constData(), stdout);
        std::fflush(stdout);

        // Both hooks below compare the sender's key with the one on the computer's card: parcels
        // from other keys count as unknown, and their senders may not ask.
        const QByteArray macKey = bytesOf(mac_.pub).toByteArray();
        ParcelReceiver::Hooks hooks;
        hooks.trust = [macKey](QByteArray from) -> Task<SenderTrust> {
            co_return from == macKey ? SenderTrust::known : SenderTrust::unknown;
        };
        hooks.askers = [macKey](QByteArray from) -> Task<bool> { co_return from == macKey; };
        hooks.deliver = [this](ReceivedParcel parcel) -> Task<void> { co_await take(std::move(parcel)); };
        // Held in a member because run() ends right after start(), while the receiver goes on
        // working on the event loop.
        receiver_ = std::make_unique<ParcelReceiver>(keys, state_.deviceIdentity(), options_.state / "incoming", client,
                                                     clock_, std::move(hooks));
        receiver_->timing.statusEvery = std::chrono::milliseconds{100};
        receiver_->timing.watchEvery = std::chrono::milliseconds{100};
        receiver_->start();
    }

private:
    Task<void> take(ReceivedParcel parcel)
    {
        const auto ask = AskParcel::read(parcel.items);
        // Stays null when the parcel is not an ask parcel, or is one that holds something other
        // than a note.
        const auto* note = ask ? std::get_if<AskNote>(&ask->what) : nullptr;
        if (!note || taken_)
            co_return;
        // Set before the first co_await, so that a request arriving while the reply is being sent
        // is dropped instead of answered as well.
        taken_ = true;
        const std::string_view want = rawValue(note->want);
        // A string_view need not end in a zero byte, so its length is passed along.
        std::printf("asked: %s (%.*s)\n", note->text.toUtf8().constData(), int(want.size()), want.data());
        std::fflush(stdout);
        if (options_.reply == Options::Reply::ignore) {
            // The exit waits for a later turn of the event loop, so that this coroutine can end
            // first.
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
            co_return;
        }
        const bool declined = options_.reply == Options::Reply::decline;
        // The reply note comes first and is the whole parcel for a refusal; with --answer the file
        // follows as a second item. The note is written to a folder named by the request's id,
        // which keeps replies to different requests apart.
        std::vector<ShareSource> sources{
            AskWire::write(AskReply{note->id, declined}, options_.state / "reply" / note->id.toStdString())};
        if (options_.answer) {
            const QFileInfo info{QString::fromStdString(options_.answer->string())};
            sources.push_back({info.absoluteFilePath().toStdString(), info.fileName(), ItemKind::photo});
        }
        co_await sender_.send(std::move(sources), mac_, QString(), false, account_, std::nullopt, std::nullopt, {});
        std::printf(declined ? "declined\n" : "answered\n");
        std::fflush(stdout);
    }

    // The order matters: members are built from top to bottom, and http_, uploader_ and sender_
    // use those above them. sender_ reads options_ and state_, since the constructor's parameters
    // have been moved from by then.
    Options options_;
    PhoneState state_;
    RelayAccount account_;
    DeviceCard mac_;
    Clock& clock_;
    CurlHttpClient http_;
    DirectUploader uploader_;
    ParcelSender sender_;
    std::unique_ptr<ParcelReceiver> receiver_;
    bool taken_ = false;
};

} // namespace

QString askUsage()
{
    return QStringLiteral("       plivok-phone ask --state DIR [--relay URL --token-file FILE] [--to CARD]\n"
                          "                        --answer FILE|--decline|--ignore\n");
}

int askCommand(const QStringList& arguments)
{
    Options options;
    std::optional<RelayAccount> account;
    // Whatever throws in this block counts as a wrong command line and gives 2, before the state
    // directory is touched. The answer file is checked here so that a wrong path shows up now and
    // not after a request has come in.
    try {
        options = parse(arguments);
        if (options.tokenFile)
            account = accountFromFile(*options.relay, *options.tokenFile);
        if (options.answer && !QFileInfo(QString::fromStdString(options.answer->string())).isFile())
            throw std::invalid_argument("not a file: " + options.answer->string());
    } catch (const std::exception& error) {
        return usageError(error);
    }
    SystemClock clock;
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(clock.now().time_since_epoch()).count();
    PhoneState state;
    DeviceCard mac;
    try {
        state = PhoneState::loadOrMake(options.state, now);
        // An account from the command line goes before the one kept in the state.
        if (!account)
            account = state.account;
        if (!account)
            throw std::runtime_error(
                "this phone has no relay account: sync with one, or give --relay and --token-file");
        // Without --to, the card the computer gave of itself at the last sync.
        const auto cardFile = options.to.value_or(PhoneState::macCardFile(options.state));
        const auto card = PrivateFile::read(cardFile);
        if (!card)
            throw std::runtime_error("the computer's card cannot be read from " + cardFile.string());
        mac = Json::decode<DeviceCard>(*card);
    } catch (const std::exception& error) {
        say(QStringLiteral("plivok-phone ask: %1\n").arg(QString::fromUtf8(error.what())));
        return 1;
    }
    // Takes over the options, state, account and card, which are not used here again. It is
    // declared before the scope, so it outlives the scope that runs its task.
    Answerer answerer(std::move(options), std::move(state), std::move(*account), std::move(mac), clock);
    Scope scope{[](const std::exception_ptr& error) {
        try {
            // Rethrowing is the way to reach the text inside an exception_ptr.
            std::rethrow_exception(error);
        } catch (const std::exception& failure) {
            say(QStringLiteral("plivok-phone ask: %1\n").arg(QString::fromUtf8(failure.what())));
        }
        QCoreApplication::exit(1);
    }};
    // Started from inside the event loop because QCoreApplication::exit has no effect before
    // exec(): a failure in the first steps of run() would otherwise leave the program running.
    QTimer::singleShot(0, [&] { scope.spawn(answerer.run()); });
    return QCoreApplication::exec();
}

} // namespace plivok::phone
