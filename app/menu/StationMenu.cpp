/*
 * Gives the menu one face over the Station, the clipboard and an optional Postbox. Reads and
 * requests go through to them, and their change events meet in `tell`, which calls `changed`
 * without saying what changed. Nothing is cached, so the menu reads again after each call. Without
 * a Postbox there are no agents and nothing is receiving, while the rest works as usual.
 */
#include "app/menu/StationMenu.h"

#include "app/hub/Station.h"
#include "base/Await.h"

#include <algorithm>

namespace plivok {

StationMenu::StationMenu(Station& station, Clipboard& clipboard, Postbox* postbox)
    : station_(station), clipboard_(clipboard), postbox_(postbox)
{
    // The listeners capture `this`, so what `listen` returns is kept in members beside the state
    // they use.
    changes_ = station.changed.listen([this] { tell(); });
    incoming_ = station.onIncomingChange.listen([this](const std::optional<IncomingNow>&) { tell(); });
    if (postbox)
        postboxChanges_ = postbox->changed.listen([this](Postbox::Field field) {
            // Of the Postbox the getters here show just these two; other fields would redraw the
            // menu for nothing.
            if (field == Postbox::Field::receiving || field == Postbox::Field::agents)
                tell();
        });
}

StationMenu::~StationMenu() = default;

void StationMenu::tell() const
{
    // Events may come before the menu has set its callback.
    if (changed)
        changed();
}

std::vector<Arrival> StationMenu::inbox() const
{
    return station_.inbox();
}

bool StationMenu::hasReceived() const
{
    return station_.hasReceived();
}

std::optional<QString> StationMenu::failure() const
{
    // The status text exists in other states too, so it counts as a failure only in this one.
    if (station_.status() != Station::Status::failed)
        return std::nullopt;
    return station_.statusText();
}

std::optional<IncomingNow> StationMenu::incoming() const
{
    return station_.incoming();
}

std::vector<PairedDevice> StationMenu::pairedDevices() const
{
    return station_.confirmedDevices();
}

std::optional<PairedDevice> StationMenu::pendingDevice() const
{
    return station_.pendingDevice();
}

std::optional<PairingLink> StationMenu::legacyPairingLink()
{
    return station_.legacyPairingLink();
}

std::optional<PairingLink> StationMenu::pairingLink(const PairedDevice& device) const
{
    return station_.pairingLink(device);
}

std::vector<MenuStation::Agent> StationMenu::agents() const
{
    std::vector<Agent> list;
    if (!postbox_)
        return list;
    // Whether an agent's box is gone is asked anew on each read and goes out with its id and name.
    for (const auto& agent : postbox_->agents())
        list.push_back({agent.id, agent.name, postbox_->agentBoxGone(agent.id)});
    return list;
}

bool StationMenu::copiesOnArrival() const
{
    return station_.copiesOnArrival();
}

bool StationMenu::receiving() const
{
    return postbox_ && postbox_->receiving();
}

void StationMenu::retry()
{
    station_.start(false);
}

void StationMenu::setCopiesOnArrival(bool copies)
{
    station_.setCopiesOnArrival(copies);
}

void StationMenu::copy(const Arrival& arrival)
{
    // A span of one over the caller's own arrival, which avoids building a list for it.
    clipboard_.write(std::span(&arrival, 1));
    // Follows the write, so that the Station marks this arrival once its content has been handed
    // to the clipboard.
    station_.setInClipboard({arrival.id});
}

void StationMenu::forget(const QUuid& id)
{
    station_.forgetArrival(id);
}

void StationMenu::copyLink(const PairingLink& link)
{
    station_.copyLink(link);
}

void StationMenu::beginPairing()
{
    station_.beginPairing();
}

void StationMenu::cancelPendingDevice()
{
    station_.cancelPendingDevice();
}

Task<bool> StationMenu::unpair(PairedDevice device)
{
    // Not a coroutine itself: the Station's task is passed on, and the device is moved into it
    // during this call.
    return station_.unpair(std::move(device));
}

void StationMenu::disconnectAgent(const QString& id)
{
    if (!postbox_)
        return;
    const auto& agents = postbox_->agents();
    // An id no longer in the list is ignored, as the agent may have gone while the menu still
    // showed it.
    if (const auto agent = std::ranges::find(agents, id, &AgentEntry::id); agent != agents.end())
        postbox_->disconnect(AgentEntry(*agent)); // the list changes under the call
}

Task<bool> StationMenu::renewLegacyCode()
{
    return station_.renewLegacyCode();
}

MenuStation::Tab StationMenu::tab() const
{
    // The menu and the Station have a `Tab` type each, translated here and in `setTab`; whatever
    // is not sessions counts as sent.
    return station_.tab() == Station::Tab::sessions ? Tab::sessions : Tab::sent;
}

void StationMenu::setTab(Tab tab)
{
    station_.setTab(tab == Tab::sessions ? Station::Tab::sessions : Station::Tab::sent);
}

std::vector<PlivSession> StationMenu::sessions() const
{
    return station_.sessions();
}

SessionRowState StationMenu::rowState(const PlivSession& session) const
{
    return station_.rowState(session);
}

int StationMenu::workingSessionCount() const
{
    return station_.workingSessionCount();
}

Task<std::vector<CodeAgent>> StationMenu::installedAgents()
{
    AgentSessions* agents = station_.agentSessions();
    // Without agent sessions the answer is an empty list, the same as when no tool is installed,
    // so callers need no separate case.
    if (!agents)
        co_return std::vector<CodeAgent>{};
    co_return co_await agents->installedAgents();
}

void StationMenu::openSession(const PlivSession& session)
{
    station_.openSession(session);
}

void StationMenu::openSessionLink(const PlivSession& session)
{
    station_.openSessionLink(session);
}

void StationMenu::forgetSession(const PlivSession& session)
{
    station_.forgetSession(session);
}

} // namespace plivok
