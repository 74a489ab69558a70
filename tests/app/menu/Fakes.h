#pragma once

#include "app/menu/MenuDesktop.h"
#include "app/menu/MenuStation.h"
#include "kit/identity/DeviceCard.h"

#include <QMimeData>

#include <algorithm>
#include <map>

#include <vector>

namespace plivok::test {

/// A hub whose values the test sets and whose calls it reads back.
class FakeStation final : public MenuStation {
public:
    std::vector<Arrival> items;
    bool received = false;
    std::optional<QString> failing;
    // An empty value means nothing is arriving at the moment.
    std::optional<IncomingNow> now;
    std::vector<PairedDevice> paired;
    std::optional<PairedDevice> pending;
    std::vector<Agent> pairedAgents;
    bool copies = true;
    bool mailbox = true;
    Tab shownTab = Tab::sent;
    std::vector<PlivSession> started;
    /// What each session's row shows, by session id; ready when not given.
    std::map<QString, SessionRowState> rows;
    std::vector<CodeAgent> tools;

    // From here on the fields record calls in the order they came; the test reads them and does
    // not need to set them.
    std::vector<QUuid> copied;
    std::vector<QUuid> forgotten;
    std::vector<QString> linksCopied;
    // Counts only cancellations that had a pending device to drop, so a needless call leaves it
    // unchanged.
    int cancels = 0;
    int pairings = 0;
    std::vector<QString> disconnected;
    std::vector<QString> sessionsOpened;
    std::vector<QString> linksOpened;
    std::vector<QString> sessionsForgotten;

    // The links share one fixed key and name and differ only in the device id, which is empty for
    // the legacy code.
    static PairingLink linkFor(std::optional<QString> device)
    {
        return {QByteArray(32, '\x21'), QStringLiteral("Biurko"), std::move(device), QStringLiteral("bWFjLWlk")};
    }

    std::vector<Arrival> inbox() const override { return items; }
    bool hasReceived() const override { return received; }
    std::optional<QString> failure() const override { return failing; }
    std::optional<IncomingNow> incoming() const override { return now; }
    std::vector<PairedDevice> pairedDevices() const override { return paired; }
    std::optional<PairedDevice> pendingDevice() const override { return pending; }
    std::vector<Agent> agents() const override { return pairedAgents; }
    std::optional<PairingLink> legacyPairingLink() override { return linkFor(std::nullopt); }
    std::optional<PairingLink> pairingLink(const PairedDevice& device) const override { return linkFor(device.id); }
    bool copiesOnArrival() const override { return copies; }
    bool receiving() const override { return mailbox; }
    Tab tab() const override { return shownTab; }
    std::vector<PlivSession> sessions() const override { return started; }
    SessionRowState rowState(const PlivSession& session) const override
    {
        const auto found = rows.find(session.id);
        return found == rows.end() ? SessionRowState::ready : found->second;
    }
    // Counts through rowState, so the number always agrees with the rows. With two sessions
    // started and one listed in rows as working, it gives 1; the unlisted one counts as ready.
    int workingSessionCount() const override
    {
        return int(std::ranges::count_if(
            started, [&](const PlivSession& session) { return rowState(session) == SessionRowState::working; }));
    }
    Task<std::vector<CodeAgent>> installedAgents() override { co_return tools; }

    void retry() override {}
    // Changes the value without calling tell(), so a test that expects a refresh has to trigger it
    // itself.
    void setCopiesOnArrival(bool on) override { copies = on; }
    void copy(const Arrival& arrival) override { copied.push_back(arrival.id); }
    void forget(const QUuid& id) override { forgotten.push_back(id); }
    void copyLink(const PairingLink& link) override { linksCopied.push_back(link.url().text()); }
    void beginPairing() override { ++pairings; }
    // Tells the listener even when nothing was pending, while the counter moves only if something
    // was.
    void cancelPendingDevice() override
    {
        if (pending)
            ++cancels;
        pending.reset();
        tell();
    }
    // Reports success but leaves the paired list as it is; a test that needs the device gone must
    // remove it from the list.
    Task<bool> unpair(PairedDevice) override { co_return true; }
    // The id is recorded whether or not an agent has it, and the agent is gone from the list
    // before the listener hears of it.
    void disconnectAgent(const QString& id) override
    {
        disconnected.push_back(id);
        std::erase_if(pairedAgents, [&](const Agent& agent) { return agent.id == id; });
        tell();
    }
    Task<bool> renewLegacyCode() override { co_return true; }
    // The new tab is stored before telling, so a listener that reads tab() sees it. Choosing the
    // tab already shown tells nobody, which keeps a listener that sets the tab again from looping.
    void setTab(Tab tab) override
    {
        const bool differs = tab != shownTab;
        shownTab = tab;
        if (differs)
            tell();
    }
    void openSession(const PlivSession& session) override { sessionsOpened.push_back(session.id); }
    void openSessionLink(const PlivSession& session) override { linksOpened.push_back(session.id); }
    // Goes by backgroundID, unlike the open calls above, which record the session's id. Each
    // session with the same backgroundID is removed.
    void forgetSession(const PlivSession& session) override
    {
        sessionsForgotten.push_back(session.backgroundID);
        std::erase_if(started, [&](const PlivSession& kept) { return kept.backgroundID == session.backgroundID; });
        tell();
    }

    // The callback may be unset, as in a test that only reads values, so it is checked before the
    // call.
    void tell()
    {
        if (changed)
            changed();
    }
};

class FakeDesktop final : public MenuDesktop {
public:
    std::vector<std::filesystem::path> opened;
    std::vector<std::filesystem::path> revealed;
    bool login = false;

    void open(const std::filesystem::path& file) override { opened.push_back(file); }
    void reveal(const std::filesystem::path& file) override { revealed.push_back(file); }
    void openDownloads() override {}
    // Creates a new, empty object on each call and keeps no pointer to it, so it belongs to the
    // caller.
    QMimeData* dragData(const Arrival&) const override { return new QMimeData; }
    // Every video is 65 seconds long, whatever the path, and the file need not exist.
    Task<std::optional<double>> videoLength(std::filesystem::path) override { co_return 65.0; }
    bool launchesAtLogin() const override { return login; }
    void setLaunchAtLogin(bool on) override { login = on; }
    void quit() override {}
};

inline Arrival fileArrival(int n, const QString& name, ItemKind kind = ItemKind::file)
{
    Arrival arrival;
    // Pads n to the twelve digits of the last group, so 7 gives an id ending in 000000000007. The
    // same n always gives the same id; n must not be negative, as a minus sign would spoil the id.
    arrival.id = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
    arrival.name = name;
    arrival.kind = kind;
    arrival.url = std::filesystem::path("/home/owner/Pobrane") / name.toStdString();
    return arrival;
}

// Starts from a file arrival and drops its path, since text has no file behind it. A text and a
// file made with the same n share an id, so use different numbers within one list.
inline Arrival textArrival(int n, QString text)
{
    Arrival arrival = fileArrival(n, QStringLiteral("Tekst"), ItemKind::text);
    arrival.url.reset();
    arrival.text = std::move(text);
    return arrival;
}

/// A device's card whose key is `key` repeated; `reachable` gives it a relay mailbox.
inline DeviceCard deviceCard(std::uint8_t key, DeviceKind kind, const QString& name, std::optional<bool> asks = true,
                             bool reachable = true)
{
    Key32 pub{};
    // Cards made with the same key value have equal public keys and so stand for the same device;
    // give each device its own value.
    pub.fill(key);
    DeviceCard card(pub, kind, name);
    // Server, box and post are set together or not at all, so a card is never left with half a
    // mailbox.
    if (reachable) {
        card.server = UrlText::parse(u"https://relay.invalid").value();
        card.box = "box";
        card.post = "post";
    }
    // Passed on as given, which keeps an empty value distinct from false.
    card.asks = asks;
    return card;
}

} // namespace plivok::test
