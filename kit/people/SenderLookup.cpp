/*
 * Resolves a signing key against its possible owners in a fixed order, and the first match
 * decides. trust and from share ownDevice and liveAgent, so both find the same device or agent for
 * a key. They part over people: trust also searches the cards that wait in each pin, while from
 * names a person only by a direct match.
 */
#include "kit/people/SenderLookup.h"

#include <algorithm>

namespace plivok {

namespace {

const DeviceCard* ownDevice(const Key32& key, std::span<const DeviceCard> devices)
{
    const auto found = std::ranges::find_if(devices, [&](const DeviceCard& card) { return card.pub == key; });
    return found == devices.end() ? nullptr : &*found;
}

/// A removed agent's key counts as nobody's; a later entry with the key may still be live.
const AgentEntry* liveAgent(const Key32& key, std::span<const AgentEntry> agents)
{
    const auto found =
        std::ranges::find_if(agents, [&](const AgentEntry& agent) { return agent.pub == key && !agent.removed; });
    return found == agents.end() ? nullptr : &*found;
}

} // namespace

SenderTrust SenderLookup::trust(const Key32& key, std::span<const DeviceCard> devices, const People& people,
                                std::span<const AgentEntry> agents)
{
    if (ownDevice(key, devices))
        return SenderTrust::known;
    if (liveAgent(key, agents))
        return SenderTrust::agent;
    if (const auto person = people.person(key)) {
        // Comes before the next test, so a changed number is held even when the person also has a
        // warning or is still asking.
        if (person->numberChanged())
            return SenderTrust::held;
        if (person->warning || person->state == Person::State::asking)
            return SenderTrust::unknown;
        return SenderTrust::known;
    }
    // A device key from a change that still waits for the owner is held rather than unknown.
    for (const Person& person : people.list) {
        if (person.pin
            && std::ranges::any_of(person.pin->pendingCards, [&](const DeviceCard& card) { return card.pub == key; }))
            return SenderTrust::held;
    }
    return SenderTrust::unknown;
}

std::optional<ParcelFrom> SenderLookup::from(const Key32& key, std::span<const DeviceCard> devices,
                                             const People& people, std::span<const AgentEntry> agents, WallTime now)
{
    if (const DeviceCard* own = ownDevice(key, devices))
        return ParcelFrom::device(own->kind);
    if (const AgentEntry* agent = liveAgent(key, agents))
        return ParcelFrom::agent(agent->name);
    // A person with a warning is still named here, although trust may return unknown for the same
    // key.
    if (const auto person = people.person(key); person && person->state != Person::State::asking)
        return ParcelFrom::person(person->label(now).title);
    return std::nullopt;
}

} // namespace plivok
