/*
 * Presents the source's draft, targets and shipments to QML as strings and maps, and passes the
 * owner's actions back to the source. Getters read the source on each call, and its callback is
 * turned into the changed() signal that tells QML to read again. Things come in by two paths, a
 * drop through the nested Drop and picked files through takeFiles(); both offer them to the source
 * and reveal the send screen only if it took them. Actions name a target or shipment by id, which
 * is looked up in the current lists, so an id that has since vanished does nothing.
 */
#include "app/menu/SendPanel.h"

#include "app/menu/DropBoard.h"
#include "app/send/PasteContent.h"
#include "base/RawValue.h"
#include "base/Strings.h"
#include "kit/identity/DeviceKind.h"

#include <QMimeData>

#include <algorithm>

namespace plivok {

namespace {

QString symbolOf(const SendTarget& target)
{
    // A person gets this symbol whatever kind the card carries.
    if (target.isPerson)
        return QStringLiteral("person.crop.circle");
    return symbolName(target.card.kind);
}

} // namespace

/// A drop over the open menu goes to the Outbox, and when it was taken the send screen shows.
class SendPanel::Drop final : public DropDestination {
public:
    // Made while the panel is still being constructed, so it may only store the reference here.
    // The panel owns it through `drop_`, which keeps the reference valid.
    explicit Drop(SendPanel& panel) : panel_(panel) {}

    // Tries a full read and drops the result: the drag counts as readable exactly when the read
    // gives something.
    bool entered(const QMimeData& data) override { return PasteContent::read(DropBoard::of(data)).has_value(); }
    bool dropped(const QMimeData& data) override
    {
        // A refused drop returns before the reveal, so the screen showing stays.
        if (!panel_.source_.take(DropBoard::of(data)))
            return false;
        if (panel_.reveal_)
            panel_.reveal_();
        return true;
    }

private:
    SendPanel& panel_;
};

SendPanel::SendPanel(Parts parts, QObject* parent)
    : QObject(parent),
      source_(parts.source),
      canSend_(std::move(parts.canSend)),
      chooseFiles_(std::move(parts.chooseFiles)),
      reveal_(std::move(parts.reveal)),
      drop_(std::make_unique<Drop>(*this))
{
    source_.changed = [this] { emit changed(); };
}

SendPanel::~SendPanel()
{
    // The callback captures the panel and would otherwise be called after its end.
    source_.changed = nullptr;
}

DropDestination* SendPanel::dropTarget() const
{
    return drop_.get();
}

// A draft, or one being prepared, outranks a notice: with a notice and a non-empty draft the
// answer is `draft`, and the notice shows once the draft is empty and nothing is being prepared.
SendPanel::Block SendPanel::blockFor(bool notice, bool draftEmpty, bool preparing)
{
    if (notice && draftEmpty && !preparing)
        return Block::notice;
    if (!draftEmpty || preparing)
        return Block::draft;
    return Block::none;
}

QString SendPanel::titleFor(bool notice, bool draftEmpty, bool preparing)
{
    // Reads "W drodze" in exactly the case where blockFor() gives `none`; the two conditions must
    // change together.
    return draftEmpty && !preparing && !notice ? tx("W drodze") : tx("Wyślij do");
}

QString SendPanel::toneOf(const Shipment& shipment)
{
    switch (shipment.phase.which) {
    case Shipment::Phase::Case::received:
        return QStringLiteral("done");
    case Shipment::Phase::Case::failed:
        return QStringLiteral("failed");
    // Every phase that is neither received nor failed shares the quiet tone.
    default:
        return QStringLiteral("quiet");
    }
}

bool SendPanel::elidesAtEnd(const std::vector<Outgoing>& items)
{
    // One text gives true; two texts, or a single file, give false.
    return items.size() == 1 && items.front().kind == ItemKind::text;
}

QVariantMap SendPanel::tile(const Outgoing& item)
{
    return {{QStringLiteral("file"), QString::fromStdString(item.url.string())},
            {QStringLiteral("kind"), rawText(item.kind)},
            {QStringLiteral("link"), item.webURL().has_value()}};
}

QString SendPanel::block() const
{
    switch (blockFor(source_.notice().has_value(), source_.draft().empty(), source_.preparing())) {
    case Block::notice:
        return QStringLiteral("notice");
    case Block::draft:
        return QStringLiteral("draft");
    case Block::none:
        break;
    }
    // caption() takes this empty string to mean that no block shows, so each visible block needs a
    // name.
    return {};
}

QString SendPanel::notice() const
{
    return source_.notice().value_or(QString());
}

QVariantMap SendPanel::draft() const
{
    const auto& items = source_.draft();
    const bool preparing = source_.preparing();
    QVariantList tiles;
    // At most two tiles, while the title and detail cover all items: five items give two tiles and
    // a summary of five. While preparing there are none, and the texts below tell of the work
    // instead of the items.
    if (!preparing)
        for (std::size_t i = 0; i < items.size() && i < 2; ++i)
            tiles << tile(items[i]);
    QString detail;
    if (preparing)
        detail = source_.packing() ? tx("Pakuję w ZIP") : tx("Zapisuję to, co upuszczono");
    else
        detail = Outgoing::details(items);
    return {{QStringLiteral("preparing"), preparing},
            {QStringLiteral("packing"), source_.packing()},
            {QStringLiteral("progress"), source_.packProgress()},
            {QStringLiteral("title"), preparing ? tx("Przygotowuję…") : Outgoing::summary(items)},
            {QStringLiteral("detail"), detail},
            {QStringLiteral("elideEnd"), !preparing && elidesAtEnd(items)},
            {QStringLiteral("tiles"), tiles}};
}

bool SendPanel::canSend() const
{
    // Without a callback nothing can be sent; chooseFiles() relies on this too.
    return canSend_ && canSend_();
}

QVariantList SendPanel::targets() const
{
    QVariantList list;
    const auto add = [&](const SendTarget& target) {
        QString title = target.card.name;
        QString mark;
        // The card's name stands unless the source has a label for the person; the mark stays
        // empty for own devices and agents.
        if (target.isPerson)
            if (const auto label = source_.personLabel(target)) {
                title = label->title;
                mark = label->mark.value_or(QString());
            }
        list << QVariantMap{{QStringLiteral("id"), target.id},
                            {QStringLiteral("symbol"), symbolOf(target)},
                            {QStringLiteral("title"), title},
                            {QStringLiteral("mark"), mark},
                            {QStringLiteral("receives"), target.canReceive()}};
    };
    // Own devices, then people, then agents: the order of the list on screen, and the one in which
    // send() searches.
    for (const auto& target : source_.ownTargets())
        add(target);
    for (const auto& target : source_.peopleTargets())
        add(target);
    for (const auto& target : source_.agentTargets())
        add(target);
    return list;
}

QVariantList SendPanel::shipments() const
{
    QVariantList list;
    for (const auto& shipment : source_.shipments()) {
        QString name = shipment.target.card.name;
        // Asked for every shipment, person or not; without a label the card's name stays.
        if (const auto label = source_.personLabel(shipment.target))
            name = label->title;
        const bool received = shipment.phase.which == Shipment::Phase::Case::received;
        const bool failed = shipment.phase.which == Shipment::Phase::Case::failed;
        // A shipment without files gets an invalid QVariant as its tile, which QML sees as
        // undefined. The failure text is filled for a failed phase alone, and a shipment becomes
        // removable once it is received or failed.
        list << QVariantMap{
            {QStringLiteral("id"), shipment.id.toString(QUuid::WithoutBraces)},
            {QStringLiteral("tile"), shipment.files.empty() ? QVariant() : QVariant(tile(shipment.files.front()))},
            {QStringLiteral("title"), Outgoing::summary(shipment.files)},
            {QStringLiteral("recipient"), tx("Do: %@", name)},
            {QStringLiteral("failure"), failed ? shipment.phase.failure.value_or(QString()) : QString()},
            {QStringLiteral("status"), source_.phaseText(shipment)},
            {QStringLiteral("tone"), toneOf(shipment)},
            {QStringLiteral("received"), received},
            {QStringLiteral("failed"), failed},
            {QStringLiteral("removable"), received || failed}};
    }
    return list;
}

bool SendPanel::caption() const
{
    // True only when shipments stand together with a notice or a draft; with shipments alone,
    // title() already reads "W drodze".
    return !source_.shipments().empty() && !block().isEmpty();
}

QString SendPanel::title() const
{
    return titleFor(source_.notice().has_value(), source_.draft().empty(), source_.preparing());
}

void SendPanel::send(const QString& targetId)
{
    // Returns a pointer into the list it is given. The loop below holds its own copies of the
    // three lists, so the target stays valid through source_.send() even if the source changes its
    // lists meanwhile.
    const auto find = [&](const std::vector<SendTarget>& list) -> const SendTarget* {
        const auto found = std::ranges::find(list, targetId, &SendTarget::id);
        return found == list.end() ? nullptr : &*found;
    };
    // Each list is read once; whether anything goes is the Outbox's decision.
    for (const auto& list : {source_.ownTargets(), source_.peopleTargets(), source_.agentTargets()})
        if (const auto* target = find(list)) {
            source_.send(*target);
            // Stops at the first match, so one call sends to one target at most.
            return;
        }
}

std::optional<Shipment> SendPanel::shipment(const QString& id) const
{
    // Parsed instead of compared as text, so the form without braces that shipments() hands out
    // matches. Text that is no UUID becomes the null id.
    const QUuid wanted{id};
    for (const auto& shipment : source_.shipments())
        if (shipment.id == wanted)
            return shipment;
    return std::nullopt;
}

void SendPanel::retry(const QString& shipmentId)
{
    // Works on a copy, which stays whole if the source alters its list during the call; remove()
    // does the same.
    if (const auto found = shipment(shipmentId))
        source_.retry(*found);
}

void SendPanel::remove(const QString& shipmentId)
{
    if (const auto found = shipment(shipmentId))
        source_.remove(*found);
}

void SendPanel::chooseFiles()
{
    if (!chooseFiles_ || !canSend())
        return;
    // The chooser may answer after the panel has gone. The weak pointer then fails to lock, and
    // `this` is not touched.
    chooseFiles_([this, alive = std::weak_ptr(alive_)](std::vector<std::filesystem::path> files) {
        if (alive.lock())
            takeFiles(std::move(files));
    });
}

bool SendPanel::takeFiles(std::vector<std::filesystem::path> files)
{
    // An empty choice ends here without troubling the source. `files` is moved from in the second
    // test, so nothing after it may read them.
    if (files.empty() || !source_.take(std::move(files)))
        return false;
    if (reveal_)
        reveal_();
    return true;
}

void SendPanel::leave()
{
    // The panel keeps no draft of its own, so there is nothing to clear besides the source's.
    source_.discard();
}

} // namespace plivok
