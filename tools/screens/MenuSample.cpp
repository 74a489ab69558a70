/*
 * Feeds the real menu model with invented data, so that a QML scene can show it in whatever
 * condition its state map describes. Setting the state builds a sample station and a sample
 * desktop, then a model that works on both by reference, and at last announces the new menu. The
 * station answers the model's questions from the map and from lists filled once in its
 * constructor; most of its commands, like the desktop's, do nothing. The model must go before the
 * objects it refers to, in setState as in the destructor.
 */
#include "tools/screens/MenuSample.h"

#include "app/menu/MenuTypes.h"
#include "app/menu/SessionRules.h"
#include "base/Strings.h"
#include "tools/screens/RequestSample.h"

#include <QMimeData>

#include <QtQml/qqml.h>
#include <algorithm>
#include <map>

namespace plivok::screens {

namespace {

// Read with i % 5, in step with the names in SampleStation's constructor: the fourth place is a
// text, so the fourth name there is empty.
const ItemKind kindsInTurn[] = {ItemKind::photo, ItemKind::video, ItemKind::file, ItemKind::text, ItemKind::photo};

/// The coding sessions of the screenshots, one per row state that a scene asks for, in its order.
std::vector<PlivSession> sampleSessions(const QStringList& states, WallTime now)
{
    struct Sample {
        const char* name;
        const char* folder;
        std::optional<CodeAgent> agent;
        std::chrono::minutes age;
        bool picture;
        // Never null, since its first character is read below; an empty string means no link.
        const char* link;
    };
    static const std::map<QString, Sample> samples = {
        {QStringLiteral("working"),
         {"Napraw logowanie przez e-mail", "/home/ola/src/sklep", std::nullopt, std::chrono::minutes{2}, false, ""}},
        {QStringLiteral("ready"),
         {"Dodaj testy koszyka", "/home/ola/src/sklep", CodeAgent::codex, std::chrono::minutes{65}, true, ""}},
        {QStringLiteral("inApp"),
         {"Przepisz ekran ustawień", "/home/ola/src/aplikacja-mobilna", std::nullopt, std::chrono::minutes{26 * 60},
          false, "https://code.example.org/s/1"}},
        {QStringLiteral("failed"),
         {"<b>x</b> %@ %1", "/home/ola/src/notatki", std::nullopt, std::chrono::minutes{15 * 24 * 60}, false, ""}},
        {QStringLiteral("long"),
         {"Sprawdź, czemu eksport faktur do PDF gubi polskie znaki w nagłówkach",
          "/home/ola/src/bardzo-długa-nazwa-folderu-projektu-księgowości", CodeAgent::codex, std::chrono::minutes{9},
          false, ""}},
    };
    std::vector<PlivSession> list;
    int n = 0;
    for (const auto& state : states) {
        const auto found = samples.find(state);
        // An unknown state is skipped and uses up no number, so the ids stay sesja-1, sesja-2 and
        // so on without a hole.
        if (found == samples.end())
            continue;
        const auto& sample = found->second;
        PlivSession session;
        session.id = QStringLiteral("sesja-%1").arg(++n);
        session.backgroundID = session.id;
        session.name = QString::fromUtf8(sample.name);
        session.prompt = session.name + QStringLiteral(" i sprawdź, czy testy przechodzą");
        session.folder = QString::fromUtf8(sample.folder);
        session.agent = sample.agent;
        // The age counts back from the instant passed in: 65 minutes for "ready", 26 hours for
        // "inApp".
        session.date = ReferenceTime::from(now - sample.age);
        if (sample.picture)
            session.attachments = {QStringLiteral("/sample/zrzut.png")};
        if (*sample.link)
            session.link = QString::fromUtf8(sample.link);
        // Only these two states set a flag. The others are told apart by rowState, from the
        // session's name.
        if (state == u"failed")
            session.failed = true;
        if (state == u"inApp")
            session.handedOff = true;
        list.push_back(std::move(session));
    }
    return list;
}

// Everything shown comes from the state map. A missing member reads as zero, empty or false,
// except receiving, which is true unless the map says otherwise.
class SampleStation final : public MenuStation {
public:
    SampleStation(const QVariantMap& state, WallTime now)
        : state_(state), sessions_(sampleSessions(state.value(QStringLiteral("sessions")).toStringList(), now))
    {
        const int count = state.value(QStringLiteral("items")).toInt();
        const auto oddName = state.value(QStringLiteral("name")).toString();
        for (int i = 0; i < count; ++i) {
            Arrival arrival;
            // The index fills the last twelve digits, so item 7 ends in 000000000007 and every run
            // gives an item the same id.
            arrival.id =
                QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')));
            arrival.kind = kindsInTurn[i % 5];
            if (arrival.kind == ItemKind::text) {
                arrival.name = tx("Tekst");
                // Item 3, the first text, gets the long line; the later ones, 8 and 13 for
                // instance, get the text with markup.
                arrival.text = i == 3 ? QStringLiteral("Lista zakupów: mleko, chleb, jajka, pomidory i coś słodkiego "
                                                       "na wieczór")
                                      : QStringLiteral("<b>x</b>");
            } else {
                static const char* names[] = {"IMG_2041.jpg", "spacer.mp4", "raport.final.pdf", "", "IMG_2044.heic"};
                // The name from the state goes to the third item alone, in place of
                // raport.final.pdf, so it takes at least three items to be seen.
                arrival.name = i == 2 && !oddName.isEmpty() ? oddName : QString::fromLatin1(names[i % 5]);
                arrival.url = std::filesystem::path("/sample") / arrival.name.toStdString();
            }
            inbox_.push_back(arrival);
        }
        for (const auto& device : state.value(QStringLiteral("devices")).toStringList()) {
            PairedDevice paired;
            // The name serves as the id too, so names in the list should differ.
            paired.id = device;
            paired.name = device;
            paired.confirmed = true;
            paired.model = device.contains(QStringLiteral("iPad")) ? QStringLiteral("iPad") : QStringLiteral("iPhone");
            devices_.push_back(paired);
        }
    }

    std::vector<Arrival> inbox() const override { return inbox_; }
    // Any item in the inbox counts as received, even when the state does not say so.
    bool hasReceived() const override { return state_.value(QStringLiteral("received")).toBool() || !inbox_.empty(); }
    std::optional<QString> failure() const override
    {
        // The presence of the member decides, not its value; the text shown is always this one.
        if (!state_.contains(QStringLiteral("failure")))
            return std::nullopt;
        return tx("Nie mogę nasłuchiwać w sieci lokalnej.");
    }
    std::optional<IncomingNow> incoming() const override
    {
        const int count = state_.value(QStringLiteral("incoming")).toInt();
        if (count <= 0)
            return std::nullopt;
        ReceiveProgress progress;
        progress.name = QStringLiteral("IMG_2051.jpg");
        progress.kind = ItemKind::photo;
        progress.done = 0;
        progress.count = count;
        // About 42 percent of the total, the same in each picture; only the count comes from the
        // state.
        progress.received = 3'400'000;
        progress.total = 8'100'000;
        progress.secondsLeft = 12;
        return IncomingNow::of(progress);
    }
    std::vector<PairedDevice> pairedDevices() const override { return devices_; }
    std::vector<Agent> agents() const override
    {
        std::vector<Agent> list;
        for (const auto& name : state_.value(QStringLiteral("agents")).toStringList())
            list.push_back({name, name, name.contains(QStringLiteral("laptop"))});
        return list;
    }
    std::optional<PairedDevice> pendingDevice() const override
    {
        if (!state_.value(QStringLiteral("pending")).toBool())
            return std::nullopt;
        PairedDevice device;
        device.id = QStringLiteral("nowe");
        device.name = tx("Nowe urządzenie");
        return device;
    }
    std::optional<PairingLink> legacyPairingLink() override { return link(std::nullopt); }
    std::optional<PairingLink> pairingLink(const PairedDevice& device) const override { return link(device.id); }
    bool copiesOnArrival() const override { return true; }
    bool receiving() const override { return state_.value(QStringLiteral("receiving"), true).toBool(); }
    Tab tab() const override
    {
        // Anything but "sessions", a missing tab included, gives the sent tab.
        return state_.value(QStringLiteral("tab")).toString() == u"sessions" ? Tab::sessions : Tab::sent;
    }
    std::vector<PlivSession> sessions() const override { return sessions_; }
    SessionRowState rowState(const PlivSession& session) const override
    {
        // A failure wins over a hand-over. Without either, a name that starts with "Napraw" means
        // working, which among the samples fits only the "working" one; renaming that sample would
        // turn its row into a ready one.
        if (session.failed == true)
            return SessionRowState::failed;
        if (session.handedOff)
            return SessionRowState::inApp;
        return session.name.startsWith(u"Napraw") ? SessionRowState::working : SessionRowState::ready;
    }
    int workingSessionCount() const override
    {
        // Counted through rowState, so the number cannot disagree with the rows.
        return int(std::ranges::count_if(
            sessions_, [&](const PlivSession& session) { return rowState(session) == SessionRowState::working; }));
    }
    Task<std::vector<CodeAgent>> installedAgents() override
    {
        std::vector<CodeAgent> tools;
        // Any name other than "codex" counts as claude.
        for (const auto& tool : state_.value(QStringLiteral("tools")).toStringList())
            tools.push_back(tool == u"codex" ? CodeAgent::codex : CodeAgent::claude);
        co_return tools;
    }

    void retry() override {}
    void setCopiesOnArrival(bool) override {}
    void copy(const Arrival&) override {}
    void forget(const QUuid&) override {}
    void copyLink(const PairingLink&) override {}
    void beginPairing() override {}
    void cancelPendingDevice() override {}
    // Reports success, but the device stays in devices_ until the next state is set.
    Task<bool> unpair(PairedDevice) override { co_return true; }
    void disconnectAgent(const QString&) override {}
    Task<bool> renewLegacyCode() override { co_return true; }
    void setTab(Tab) override {}
    void openSession(const PlivSession&) override {}
    void openSessionLink(const PlivSession&) override {}
    void forgetSession(const PlivSession&) override {}

private:
    // Both kinds of link share the same fixed contents and differ only in the device: none for the
    // legacy link, the device's id for a paired one.
    static std::optional<PairingLink> link(std::optional<QString> device)
    {
        return PairingLink{QByteArray(32, '\x5a'), QStringLiteral("Biurko"), std::move(device),
                           QStringLiteral("Q2hvcGluLU1hYy0x")};
    }

    QVariantMap state_;
    std::vector<Arrival> inbox_;
    std::vector<PairedDevice> devices_;
    std::vector<PlivSession> sessions_;
};

/// An instant at which the working sessions' cursor is lit, so that their pictures do not depend on
/// when they were taken.
WallTime litInstant()
{
    WallTime at{std::chrono::seconds{1'800'000'000}};
    // Steps on by 100 ms until the cursor is lit; the loop relies on SessionRules giving a lit
    // cursor at one of these steps.
    while (!SessionRules::cursor(at, false).lit)
        at += std::chrono::milliseconds{100};
    return at;
}

class SampleDesktop final : public MenuDesktop {
public:
    void open(const std::filesystem::path&) override {}
    void reveal(const std::filesystem::path&) override {}
    void openDownloads() override {}
    // The data is new and has no parent, so it is the caller's to delete or pass on.
    QMimeData* dragData(const Arrival&) const override { return new QMimeData; }
    Task<std::optional<double>> videoLength(std::filesystem::path) override { co_return 65.4; }
    bool launchesAtLogin() const override { return false; }
    void setLaunchAtLogin(bool) override {}
    void quit() override {}
};

} // namespace

MenuSample::MenuSample(QObject* parent) : QObject(parent), still_(litInstant()) {}

MenuSample::~MenuSample()
{
    // The model holds references to the station and the desktop and a plain pointer to the
    // requests, so it goes first, whatever the order of the members.
    model_.reset();
}

void MenuSample::setState(const QVariantMap& state)
{
    state_ = state;
    // The old model has to go before the assignments below destroy the station and desktop it
    // refers to.
    model_.reset();
    // Sessions are shown at a still instant: their ages and their cursor stay as drawn.
    Clock& clock = state.contains(QStringLiteral("sessions")) ? static_cast<Clock&>(still_) : clock_;
    // The station dates its sessions by the clock the model gets, so both reckon the ages from the
    // same time.
    station_ = std::make_unique<SampleStation>(state, clock.now());
    desktop_ = std::make_unique<SampleDesktop>();
    model_ = std::make_unique<MenuModel>(*station_, *desktop_, clock);
    // The requests run on clock_ even when the sessions stand still.
    requests_ = std::make_unique<RequestSample>(state, clock_);
    model_->setRequests(requests_.get());
    // The send screen is drawn by its own sample; the menu only needs to know it has one.
    model_->leavingSend = [] {};
    model_->leavingPeople = [] {};
    // The flag is copied into the function, so it does not depend on state_ later.
    model_->hasShipments = [shipping = state.value(QStringLiteral("shipments")).toBool()] { return shipping; };
    // Opened only once the requests and the hooks are in place, as the screen may ask for them.
    if (const auto screen = state.value(QStringLiteral("screen")).toString(); !screen.isEmpty())
        model_->open(screen);
    // Sent last, so whoever reads the menu on this signal finds the finished model.
    emit menuChanged();
}

void MenuSample::registerType()
{
    registerMenuTypes();
    qmlRegisterType<MenuSample>("Plivok.Screens", 1, 0, "MenuSample");
}

} // namespace plivok::screens
