#pragma once

#include "app/people/FindState.h"
#include "base/Listeners.h"
#include "base/Task.h"
#include "kit/exchange/FoundCircles.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/KeyBytes.h"
#include "kit/people/People.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>
#include <set>
#include <vector>

namespace plivok {

/// What the people screen shows of the card exchange and asks of it. Main thread.
class PeopleSource {
public:
    virtual ~PeopleSource() = default;

    /// Heard after any value below may have changed; `invite` only after the invitation did.
    Listeners<> changed;
    Listeners<> inviteChanged;

    [[nodiscard]] virtual bool canSend() const = 0;
    [[nodiscard]] virtual std::optional<DeviceCard> invite() const = 0;
    /// The card offered to devices nearby.
    [[nodiscard]] virtual std::optional<DeviceCard> inviteNearby() const = 0;
    [[nodiscard]] virtual std::optional<QString> inviteProblem() const = 0;
    [[nodiscard]] virtual std::optional<QString> message() const = 0;
    virtual void setMessage(std::optional<QString> message) = 0;
    /// Device keys of the people an operation works on now.
    [[nodiscard]] virtual std::set<Key32> busy() const = 0;
    [[nodiscard]] virtual People people() const = 0;
    [[nodiscard]] virtual std::optional<Key32> personKey() const = 0;
    [[nodiscard]] virtual std::vector<QByteArray> trustedKeys() const = 0;
    /// This computer's own card; the invitation is made anew when it changes.
    [[nodiscard]] virtual std::optional<DeviceCard> deviceCard() const = 0;
    /// The owner's verified @name, and the name on the owner's person card.
    [[nodiscard]] virtual std::optional<QString> handle() const = 0;
    [[nodiscard]] virtual std::optional<QString> ownName() const = 0;
    [[nodiscard]] virtual std::vector<FoundPerson> nearbyPeople() const = 0;
    [[nodiscard]] virtual FindState& finding() = 0;

    [[nodiscard]] virtual Task<void> prepareInvite() = 0;
    /// Advertises the card to devices nearby; none stops.
    virtual void showNearby(std::optional<DeviceCard> card) = 0;
    virtual void copyInvite() = 0;
    virtual void pasteCard() = 0;
    virtual void copyImage(const QImage& image) = 0;
    [[nodiscard]] virtual Task<void> accept(Person person) = 0;
    /// Declines a request: the person key stays rejected.
    [[nodiscard]] virtual Task<void> decline(Person person) = 0;
    [[nodiscard]] virtual Task<void> addAnyway(QString id) = 0;
    [[nodiscard]] virtual Task<void> removePerson(Person person) = 0;
    virtual void confirmNumber(const Person& person) = 0;
    virtual void add(const FoundPerson& person, bool anyway) = 0;
    [[nodiscard]] virtual Task<void> find(QString typed, std::optional<QString> ownHandle) = 0;
    [[nodiscard]] virtual Task<void> addAsNew(DeviceCard card, Person was) = 0;
};

} // namespace plivok
