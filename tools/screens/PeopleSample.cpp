/*
 * Drives a PeopleScreen from a map of settings. PeopleSample::setState builds a SampleSource from
 * the map and then a screen on top of it. The source makes its people, nearby strangers and find
 * result once, in its constructor, and answers later questions from those or from its copy of the
 * map; the actions a screen can ask of it do nothing. Cards and keys are derived from names, so
 * the same name gives the same key wherever it appears.
 */
#include "tools/screens/PeopleSample.h"

#include "app/menu/MenuTypes.h"
#include "app/people/PeopleTypes.h"
#include "base/Strings.h"
#include "kit/identity/NameProof.h"
#include "kit/identity/PersonIdentity.h"
#include "kit/identity/SigningLabel.h"
#include "kit/identity/Who.h"

#include <QtQml/qqml.h>

namespace plivok::screens {

namespace {

using namespace Qt::StringLiterals;

// Derives a repeatable key from a name, so pictures do not change from run to run. The name must
// not be empty, because its length is the divisor that wraps the index.
Key32 keyOf(const QString& name)
{
    Key32 key{};
    const QByteArray seed = name.toUtf8();
    // Repeats the name's UTF-8 bytes over the key, multiplies each by 7, adds the position and
    // keeps the low 8 bits. For "Ola" the first byte is 79 * 7 + 0 = 553, stored as 41, and the
    // second 108 * 7 + 1 = 757, stored as 245.
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = std::uint8_t(std::size_t(seed[qsizetype(i % std::size_t(seed.size()))]) * 7 + i);
    return key;
}

DeviceCard cardOf(const QString& name)
{
    // The relay's host ends in .invalid, a domain reserved so that it never resolves.
    DeviceCard card{keyOf(name), DeviceKind::iphone, name, UrlText::parse(u"https://relay.invalid"),
                    u"box"_s,    u"post"_s};
    // "Laptop Ani" becomes the id "laptopani".
    card.id = name.toLower().remove(u' ');
    return card;
}

// Turns one entry of the people list into a person. Waiting, asking and markup people get a card
// but no pin; the others get both. A kind without a branch of its own, "added" included, ends up
// as the pinned Jan.
Person personOf(const QString& kind)
{
    Person person;
    person.state = Person::State::added;
    // The pin's key comes from the name plus "!", so it differs from the card's key for the same
    // name: for "Jan" the two first part at byte 3, where one wraps back to "J" and the other
    // reads "!".
    const auto pin = [&](const QString& name) {
        person.card = cardOf(name);
        person.pin = Pin::fresh(keyOf(name + u"!"_s));
    };
    if (kind == u"waiting") {
        person.card = cardOf(u"Zofia Wąsowicz-Przybylska"_s);
        person.state = Person::State::waiting;
    } else if (kind == u"asking") {
        person.card = cardOf(u"Bartek"_s);
        person.state = Person::State::asking;
    } else if (kind == u"lookalike") {
        pin(u"Ola"_s);
        person.warning = Person::Warning::lookalike(u"Ola"_s);
    } else if (kind == u"notSame") {
        pin(u"Marek"_s);
        person.warning = Person::Warning::notSamePerson(u"marek"_s, u"Marek"_s);
    } else if (kind == u"changed") {
        pin(u"Kasia"_s);
        // pin() has to run first, as it fills the person.pin dereferenced here. The "?" in place
        // of "!" makes the pending key differ from the pinned one.
        person.pin->pendingKey = keyOf(u"Kasia?"_s);
    } else if (kind == u"checked") {
        pin(u"Ewa"_s);
        // A fixed moment instead of the current time keeps the picture the same between runs.
        person.pin->checked = UnixTime{1'804'248'000};
    } else if (kind == u"markup") {
        person.card = cardOf(u"<b>x</b>"_s);
    } else {
        pin(u"Jan"_s);
    }
    return person;
}

/// The sample's name directory, and the stranger who holds @marek now, proven by it: the people
/// screens read @names only from proofs that hold.
struct SampleProofs {
    // The same object signs the proof in provenCard and supplies the key that trustedKeys()
    // returns, so the two have to stay paired within one SampleProofs.
    PersonIdentity directory = PersonIdentity::make(1'700'000'000);
    PersonIdentity stranger = PersonIdentity::make(1'790'000'000);

    [[nodiscard]] static QByteArray bytes(const Key32& key)
    {
        return {reinterpret_cast<const char*>(key.data()), qsizetype(key.size())};
    }

    [[nodiscard]] DeviceCard provenCard(const QString& name, const QString& handle, WallTime now) const
    {
        const auto card = cardOf(name);
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
        QByteArray expiry(8, '\0');
        // Writes the expiry as eight bytes, highest first: a sum of 0x0102 puts 0x02 at index 7,
        // 0x01 at index 6 and zeros before them.
        for (int i = 0; i < 8; ++i)
            expiry[7 - i] = char(((seconds + NameProof::lifetime) >> (8 * i)) & 0xff);
        // The expiry stands in the open before the signature and is also part of the signed
        // payload, together with the handle and the stranger's public key. Changing one of the
        // three leaves the signature no longer matching.
        const QByteArray proof =
            expiry
            + directory.signature(SigningLabel::name, NameProof::payload(handle, bytes(stranger.publicKey()), expiry));
        return card.withWho(Who::make(stranger, card.pub, card.server, card.box, handle, proof));
    }
};

class SampleSource final : public PeopleSource {
public:
    SampleSource(const QVariantMap& state, WallTime now) : state_(state)
    {
        // A missing key reads as an empty list, so the loop adds nobody.
        for (const auto& kind : state.value(u"people"_s).toStringList())
            people_.list.push_back(personOf(kind));
        using Case = NearbyPerson::State::Case;
        for (const auto& kind : state.value(u"nearby"_s).toStringList()) {
            const std::pair<const char*, NearbyPerson::State> states[] = {
                {"stranger", NearbyPerson::State::of(Case::stranger)},
                {"waiting", NearbyPerson::State::of(Case::waiting)},
                {"asking", NearbyPerson::State::of(Case::asking)},
                {"added", NearbyPerson::State::of(Case::added)},
                {"lookalike", NearbyPerson::State::lookalike(u"Ola"_s)},
                {"notSamePerson", NearbyPerson::State::notSamePerson(u"marek"_s, u"Marek"_s)},
                {"markup", NearbyPerson::State::of(Case::stranger)},
            };
            // Runs parallel to states: index i in both describes one person, so entries must be
            // added or moved in both. "lookalike" is index 4 and gives "Oła" with a warning about
            // "Ola". A kind found in neither place adds nothing.
            const char* names[] = {"Tomek", "Iga", "Bartek", "Jan", "Oła", "Marek", "<b>x</b>"};
            for (std::size_t i = 0; i < std::size(states); ++i)
                if (kind == QLatin1String(states[i].first))
                    nearby_.push_back({cardOf(QString::fromUtf8(names[i])), states[i].second});
        }
        // With no value, or one not matched below, finding_ keeps its initial state.
        const auto find = state.value(u"find"_s).toString();
        if (find == u"message")
            finding_.setResult(FindState::Result::message(FindState::noSuchName()));
        else if (find == u"changed")
            finding_.setResult(FindState::Result::changedOwner(proofs_.provenCard(u"Marek"_s, u"marek"_s, now),
                                                               personOf(u"notSame"_s)));
        else if (find == u"searching")
            finding_.setSearching(true);
    }

    bool canSend() const override { return state_.value(u"canSend"_s, true).toBool(); }
    std::optional<DeviceCard> invite() const override
    {
        if (!state_.value(u"invite"_s, true).toBool())
            return std::nullopt;
        auto card = cardOf(u"Laptop Ani"_s);
        // Replaces the id derived from the name, so the invite differs in id from deviceCard(),
        // though both share the key of "Laptop Ani".
        card.id = u"AbCdEfGhIjK"_s;
        return card;
    }
    std::optional<DeviceCard> inviteNearby() const override { return invite(); }
    // An absent key and an empty text both come out as no problem; message(), handle() and
    // ownName() follow the same rule.
    std::optional<QString> inviteProblem() const override
    {
        const auto problem = state_.value(u"problem"_s).toString();
        return problem.isEmpty() ? std::nullopt : std::optional(problem);
    }
    std::optional<QString> message() const override
    {
        const auto text = state_.value(u"message"_s).toString();
        return text.isEmpty() ? std::nullopt : std::optional(text);
    }
    // Ignored, so message() keeps returning what the scene's state says.
    void setMessage(std::optional<QString>) override {}
    std::set<Key32> busy() const override { return {}; }
    People people() const override { return people_; }
    std::optional<Key32> personKey() const override { return keyOf(u"owner"_s); }
    std::vector<QByteArray> trustedKeys() const override
    {
        return {SampleProofs::bytes(proofs_.directory.publicKey())};
    }
    std::optional<DeviceCard> deviceCard() const override { return cardOf(u"Laptop Ani"_s); }
    std::optional<QString> handle() const override
    {
        const auto handle = state_.value(u"handle"_s).toString();
        return handle.isEmpty() ? std::nullopt : std::optional(handle);
    }
    std::optional<QString> ownName() const override
    {
        const auto name = state_.value(u"ownName"_s).toString();
        return name.isEmpty() ? std::nullopt : std::optional(name);
    }
    std::vector<FoundPerson> nearbyPeople() const override { return nearby_; }
    FindState& finding() override { return finding_; }
    Task<void> prepareInvite() override { co_return; }
    void showNearby(std::optional<DeviceCard>) override {}
    void copyInvite() override {}
    void pasteCard() override {}
    void copyImage(const QImage&) override {}
    Task<void> accept(Person) override { co_return; }
    Task<void> decline(Person) override { co_return; }
    Task<void> addAnyway(QString) override { co_return; }
    Task<void> removePerson(Person) override { co_return; }
    void confirmNumber(const Person&) override {}
    void add(const FoundPerson&, bool) override {}
    Task<void> find(QString, std::optional<QString>) override { co_return; }
    Task<void> addAsNew(DeviceCard, Person) override { co_return; }

private:
    QVariantMap state_;
    SampleProofs proofs_;
    People people_;
    std::vector<FoundPerson> nearby_;
    FindState finding_;
};

} // namespace

PeopleSample::PeopleSample(QObject* parent) : QObject(parent) {}

PeopleSample::~PeopleSample()
{
    // The screen was built on *source_ and has to go before it. Member order gives the same
    // result; the explicit reset keeps it if the members are rearranged.
    screen_.reset();
}

void PeopleSample::setState(const QVariantMap& state)
{
    state_ = state;
    // Assigning source_ below destroys the old source, so the old screen built on it must be gone
    // by then.
    screen_.reset();
    // The source and the screen get their time from the same clock, so the proof's expiry is
    // counted from the moment the screen sees as now.
    source_ = std::make_unique<SampleSource>(state, clock_.now());
    screen_ = std::make_unique<PeopleScreen>(*source_, u"Laptop Ani"_s, clock_);
    // Sent only once the new screen is in place, since screen() returns null between the reset and
    // the assignment above.
    emit screenChanged();
}

void PeopleSample::registerType()
{
    registerMenuTypes();
    registerPeopleTypes();
    qmlRegisterType<PeopleSample>("Plivok.Screens", 1, 0, "PeopleSample");
}

} // namespace plivok::screens
