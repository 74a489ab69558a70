#pragma once

#include "base/Json.h"
#include "base/UnixTime.h"
#include "kit/identity/ContactSeed.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/KeyBytes.h"
#include "kit/identity/PersonCard.h"
#include "kit/people/PersonLabel.h"
#include "kit/people/Pin.h"

#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace plivok {

/// One entry of the people list: the device card through which the contact is reached, how far the
/// contact has got, the post ids handed out in both directions, and the pin once a person key proved it.
struct Person {
    enum class State { waiting, asking, added };

    /// Shown with the entry until the owner dismisses it.
    struct Warning {
        enum class Case { lookalike, notSamePerson };

        Case which = Case::lookalike;
        /// notSamePerson only: the @name, without "@", that belonged to the listed person.
        QString handle;
        /// The listed person whom the card resembles or claims to be.
        QString name;

        [[nodiscard]] static Warning lookalike(QString name) { return {Case::lookalike, {}, std::move(name)}; }
        [[nodiscard]] static Warning notSamePerson(QString handle, QString name)
        {
            return {Case::notSamePerson, std::move(handle), std::move(name)};
        }
        friend bool operator==(const Warning&, const Warning&) = default;
    };

    DeviceCard card;
    State state = State::asking;
    /// The post id this device last gave the contact.
    std::optional<QString> myPost;
    /// When the entry got its present state.
    UnixTime since;
    std::optional<Pin> pin;
    /// Box id to the post id the contact gave for it.
    std::map<QString, QString> posts;
    std::optional<Warning> warning;
    /// Post ids given before, in the order they were added.
    std::vector<QString> formerPosts;

    /// The short id of the pinned person key, else the card's id. Never stored.
    [[nodiscard]] QString id() const;
    /// The same entry as `other`, perhaps at another state: pinned to the same person key, or, both
    /// without a pin, reached through the same device key. Unlike the id, a device key that copies
    /// someone's person key never makes a stranger's entry that person's.
    [[nodiscard]] bool isEntry(const Person& other) const
    {
        return pin.has_value() == other.pin.has_value() && key() == other.key();
    }
    /// A person key waits for the owner's confirmation.
    [[nodiscard]] bool numberChanged() const { return pin && pin->pendingKey; }
    /// The card's key, then the pin's devices other than it.
    [[nodiscard]] std::vector<Key32> devicePubs() const;
    [[nodiscard]] bool hasDevice(const Key32& pub) const;
    /// The pin's person key, else the card's key.
    [[nodiscard]] const Key32& key() const { return pin ? pin->person : card.pub; }

    [[nodiscard]] PersonLabel label(WallTime now) const;
    /// "wcześniej @…" or "wcześniej …", while the change is recent enough to matter.
    [[nodiscard]] std::optional<QString> formerLine(WallTime now) const;

    /// The device cards a parcel for this person goes to, the main device first.
    [[nodiscard]] std::vector<DeviceCard> routes() const;
    /// The card of one device of the person's verified card; nothing when it cannot be reached.
    [[nodiscard]] std::optional<DeviceCard> route(const PersonCard::Device& device) const;
    /// The safety number with the owner's key; while a new key waits, that key's.
    [[nodiscard]] std::optional<QStringList> number(const Key32& mine) const;

    [[nodiscard]] std::optional<Grant> currentGrant(QStringView box) const;
    [[nodiscard]] std::optional<QString> currentPost(QStringView box) const;
    /// Every post id the contact may use, current first, without repeats.
    [[nodiscard]] std::vector<QString> allPosts(std::optional<QStringView> box) const;
    /// An established, unwarned contact that has no seed of ours yet and can be sent one.
    [[nodiscard]] bool wantsUnsentSeed() const;

    /// Dates follow the document's options: the people file writes seconds since 2001, contact
    /// items whole seconds since 1970.
    static auto json()
    {
        return Json::fields(Json::field("card", &Person::card), Json::field("state", &Person::state),
                            Json::field("myPost", &Person::myPost), Json::field("since", &Person::since),
                            Json::field("pin", &Person::pin), Json::field("posts", &Person::posts).orDefault({}),
                            Json::field("warning", &Person::warning),
                            Json::field("formerPosts", &Person::formerPosts).orDefault({}));
    }

    friend bool operator==(const Person&, const Person&) = default;
};

constexpr auto rawValues(Person::State)
{
    return std::array{
        std::pair{Person::State::waiting, std::string_view{"waiting"}},
        std::pair{Person::State::asking, std::string_view{"asking"}},
        std::pair{Person::State::added, std::string_view{"added"}},
    };
}

/// {"lookalike": {"name": …}} or {"notSamePerson": {"handle": …, "name": …}}; exactly one case key.
template <>
struct Json::Codec<Person::Warning> {
    static Person::Warning read(const Value& value, Reader& reader);
    static Value write(const Person::Warning& warning, const Writer& writer);
};

} // namespace plivok
