/*
 * Feeds a real SendPanel from a scene's map. Setting the state builds a SampleSource, which turns
 * the map into drafts, targets and shipments, and then a new panel over that source. The panel
 * works through a reference to the source, so the two are replaced together and the panel is
 * always dropped first. The source's actions do nothing, so a scene stays as its state described
 * it.
 */
#include "tools/screens/SendSample.h"

#include "app/menu/MenuTypes.h"
#include "base/Strings.h"

#include <QtQml/qqml.h>

namespace plivok::screens {

namespace {

namespace fs = std::filesystem;

// Makes a card whose key depends on the name alone, so the same name gets the same key in every
// run. The "(x)" mark is part of the seed but is cut from the name shown.
DeviceCard card(const QString& name, DeviceKind kind)
{
    Key32 key{};
    const QByteArray seed = name.toUtf8();
    // Repeats the name's UTF-8 bytes over the key and adds the position, modulo 256: "Ab" (65, 98)
    // gives 65, 99, 67, 101 and so on. An empty name gives 0, 1, 2, 3.
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = std::uint8_t(seed.isEmpty() ? i : seed[qsizetype(i % std::size_t(seed.size()))] + i);
    const QString shown = QString(name).remove(QStringLiteral(" (x)"));
    // Looks in the full name, because the mark is already gone from shown. A marked card is built
    // without the relay address and the two strings after it.
    if (name.contains(QStringLiteral("(x)")))
        return DeviceCard(key, kind, shown);
    return DeviceCard(key, kind, shown, UrlText::parse(u"https://relay.invalid"), QStringLiteral("box"),
                      QStringLiteral("post"));
}

class SampleSource final : public SendSource {
public:
    // Lists are built once here, as draft() and shipments() return references to members. The map
    // is kept too, for the getters that look up their value on each call. A missing or unknown
    // draft word leaves the draft empty.
    explicit SampleSource(const QVariantMap& state) : state_(state)
    {
        const QString draft = state.value(QStringLiteral("draft")).toString();
        // The index wraps after three, so the draft of ten holds four photos, three videos and
        // three documents.
        const auto picture = [](int i) {
            static const char* names[] = {"IMG_2041.jpg", "spacer.mp4", "raport.final.pdf"};
            return Outgoing::file(fs::path("/sample") / names[i % 3]);
        };
        if (draft == QStringLiteral("one"))
            draft_ = {picture(2)};
        else if (draft == QStringLiteral("two"))
            draft_ = {picture(0), picture(1)};
        else if (draft == QStringLiteral("ten"))
            for (int i = 0; i < 10; ++i)
                draft_.push_back(picture(i));
        else if (draft == QStringLiteral("link"))
            draft_ = {{"/sample/Tekst.txt", ItemKind::text, QStringLiteral("https://przyklad.pl/artykul/o-wysylaniu")}};
        else if (draft == QStringLiteral("text"))
            draft_ = {{"/sample/Tekst.txt", ItemKind::text,
                       QStringLiteral("Lista zakupów: mleko, chleb, jajka, pomidory i coś słodkiego na wieczór")}};

        const auto targets = [&](const char* key, DeviceKind kind, bool person, bool agent) {
            std::vector<SendTarget> list;
            for (const auto& name : state.value(QLatin1String(key)).toStringList())
                list.emplace_back(card(name, kind), person, agent);
            return list;
        };
        own_ = targets("own", DeviceKind::iphone, false, false);
        // Only the second own device becomes an iPad. Its key came from the name, so changing the
        // kind leaves it as it was.
        if (!own_.empty() && own_.size() > 1)
            own_[1].card.kind = DeviceKind::ipad;
        people_ = targets("people", DeviceKind::iphone, true, false);
        agents_ = targets("agents", DeviceKind::agent, false, true);

        // Shipments need a target even when the state lists no own devices, so a plain iPhone card
        // stands in. This and the choice below read own_ and people_, which therefore have to be
        // filled first.
        const auto to =
            !own_.empty() ? own_.front() : SendTarget(card(QStringLiteral("iPhone"), DeviceKind::iphone), false, false);
        for (const auto& phase : state.value(QStringLiteral("shipments")).toStringList()) {
            Shipment shipment{.files = {}, .target = to, .parcel = std::nullopt, .phase = {}};
            // The number of shipments added so far picks the file: the first gets the photo, the
            // second the video, the third the document, and then it starts over. A received one
            // carries two files instead.
            shipment.files = phase == QStringLiteral("received") ? std::vector{picture(0), picture(1)}
                                                                 : std::vector{picture(int(shipments_.size()))};
            shipment.target = phase == QStringLiteral("onTheWay") && !people_.empty() ? people_.front() : to;
            // "encrypting" has no branch here: like an unknown word, it leaves the phase at its
            // default value.
            if (phase == QStringLiteral("failed-why"))
                shipment.phase = Shipment::Phase::failed(tx("Brak internetu. Spróbuj, gdy będzie zasięg."));
            else if (phase == QStringLiteral("failed"))
                shipment.phase = Shipment::Phase::failed();
            else if (phase == QStringLiteral("sending"))
                shipment.phase = Shipment::Phase::of(Shipment::Phase::Case::sending);
            else if (phase == QStringLiteral("onTheWay"))
                shipment.phase = Shipment::Phase::of(Shipment::Phase::Case::onTheWay);
            else if (phase == QStringLiteral("received"))
                shipment.phase = Shipment::Phase::of(Shipment::Phase::Case::received);
            shipments_.push_back(shipment);
        }
    }

    const std::vector<Outgoing>& draft() const override { return draft_; }
    bool preparing() const override { return state_.value(QStringLiteral("preparing")).toBool(); }
    bool packing() const override { return state_.value(QStringLiteral("packing")).toBool(); }
    double packProgress() const override { return state_.value(QStringLiteral("progress")).toDouble(); }
    std::optional<QString> notice() const override
    {
        // The key's presence decides, not its value, so a state that sets notice to false shows
        // the notice as well.
        if (!state_.contains(QStringLiteral("notice")))
            return std::nullopt;
        return tx("Z tego, co upuszczono, nie da się nic wysłać.");
    }
    const std::vector<Shipment>& shipments() const override { return shipments_; }
    std::vector<SendTarget> ownTargets() const override { return own_; }
    std::vector<SendTarget> peopleTargets() const override { return people_; }
    std::vector<SendTarget> agentTargets() const override { return agents_; }
    std::optional<PersonLabel> personLabel(const SendTarget& target) const override
    {
        if (!target.isPerson)
            return std::nullopt;
        return PersonLabel{target.card.name, QStringLiteral("K7Q2"), std::nullopt, target.card.name.left(1)};
    }
    QString phaseText(const Shipment& shipment) const override
    {
        switch (shipment.phase.which) {
        case Shipment::Phase::Case::encrypting:
            return tx("Szyfruję…");
        case Shipment::Phase::Case::sending:
            // The percentage is fixed and does not follow the state's progress, which only
            // packProgress() reads.
            return tx("Wysyłam %lld%", qint64(42));
        case Shipment::Phase::Case::onTheWay:
            return tx("W drodze");
        case Shipment::Phase::Case::received:
            return tx("Odebrano");
        // Leaves the switch for the shared last line. A reason given with "failed-why" is in the
        // phase itself and not in this text.
        case Shipment::Phase::Case::failed:
            break;
        }
        return tx("Nie doszło");
    }
    void send(const SendTarget&) override {}
    void retry(const Shipment&) override {}
    void remove(const Shipment&) override {}
    bool take(const Pasteboard&) override { return false; }
    bool take(std::vector<fs::path>) override { return false; }
    void discard() override {}

private:
    QVariantMap state_;
    std::vector<Outgoing> draft_;
    std::vector<SendTarget> own_, people_, agents_;
    std::vector<Shipment> shipments_;
};

} // namespace

SendSample::SendSample(QObject* parent) : QObject(parent) {}

SendSample::~SendSample()
{
    panel_.reset();
}

// Can be called again with another state. The old panel goes before source_ is assigned, since
// that assignment destroys the source it refers to. The signal comes last, when panel() already
// returns the new one.
void SendSample::setState(const QVariantMap& state)
{
    state_ = state;
    panel_.reset();
    source_ = std::make_unique<SampleSource>(state);
    // Captured by value below, because the panel calls the function after this method has
    // returned.
    const bool canSend = state.value(QStringLiteral("canSend"), true).toBool();
    panel_ = std::make_unique<SendPanel>(SendPanel::Parts{
        .source = *source_, .canSend = [canSend] { return canSend; }, .chooseFiles = {}, .reveal = {}});
    emit panelChanged();
}

// QML that imports Plivok.Screens and names SendSample can load only after this has run.
void SendSample::registerType()
{
    registerMenuTypes();
    qmlRegisterType<SendSample>("Plivok.Screens", 1, 0, "SendSample");
}

} // namespace plivok::screens
