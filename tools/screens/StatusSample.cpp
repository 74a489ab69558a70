/*
 * Turns a scene's map into the notice, words and motion of the arrival panel, and draws the tray
 * icon for a given look. setState builds a Notice and a context from the same map, passes both to
 * the drip stage and starts a short timer that runs the motion out, so the picture shows the panel
 * at rest. TrayIconPicture is separate: it works out its icon state from its look and fraction
 * whenever it paints or describes itself.
 */
#include "tools/screens/StatusSample.h"

#include "app/statusbar/NoticeWords.h"
#include "app/statusbar/StatusIcon.h"
#include "base/Strings.h"
#include "kit/parcels/ReceiveError.h"

#include <QPainter>
#include <QtQml/qqml.h>

namespace plivok::screens {

namespace {

using Number = IconDripStage::Number;

// Compares with the raw names of ItemKind, and an unknown name counts as a photo.
ItemKind kindOf(const QString& name)
{
    for (const auto& [value, raw] : rawValues(ItemKind{}))
        if (name == QLatin1String(raw.data(), qsizetype(raw.size())))
            return value;
    return ItemKind::photo;
}

QUuid sampleID(int n)
{
    // Pads the number to twelve digits, so 7 ends in 000000000007 and the result is a well-formed
    // UUID that is the same in every run.
    return QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

Arrival arrivalOf(const QVariantMap& state)
{
    Arrival arrival;
    // The same id that contextOf lists first, which is how "listed" of 1 or more puts this arrival
    // on the clipboard.
    arrival.id = sampleID(0);
    arrival.kind = kindOf(state.value(QStringLiteral("kind"), QStringLiteral("photo")).toString());
    // A text returns early and has no file, so name and outside are ignored for it.
    if (arrival.kind == ItemKind::text) {
        arrival.name = tx("Tekst");
        arrival.text = state.value(QStringLiteral("text")).toString();
        return arrival;
    }
    arrival.name = state.value(QStringLiteral("name"), QStringLiteral("IMG_2041.jpg")).toString();
    // "/sample" has to match the downloads folder in contextOf, or an ordinary file would count as
    // lying elsewhere.
    const std::filesystem::path folder =
        state.value(QStringLiteral("outside")).toBool() ? "/elsewhere/Odebrane" : "/sample";
    arrival.url = folder / arrival.name.toStdString();
    return arrival;
}

Notice noticeOf(const QVariantMap& state)
{
    const auto kind = state.value(QStringLiteral("notice"), QStringLiteral("arrival")).toString();
    // Here "listed" is only a yes or no, while contextOf uses the same value as a count.
    if (kind == u"parcel")
        return {ParcelNotice{arrivalOf(state), state.value(QStringLiteral("count"), 1).toLongLong(),
                             state.value(QStringLiteral("sender")).toString(),
                             state.value(QStringLiteral("listed")).toInt() > 0}};
    if (kind == u"session") {
        PlivSession session;
        session.folder = state.value(QStringLiteral("folder"), QStringLiteral("/home/ola/src/sklep")).toString();
        session.prompt = state.value(QStringLiteral("text")).toString();
        if (state.value(QStringLiteral("agent")).toString() == u"codex")
            session.agent = CodeAgent::codex;
        if (state.value(QStringLiteral("picture")).toBool())
            session.attachments = {QStringLiteral("/sample/zrzut.png")};
        return {session};
    }
    if (kind == u"sessionFailed")
        return {Notice::SessionFailed{state.value(QStringLiteral("text")).toString()}};
    if (kind == u"parcelStuck")
        return {Notice::ParcelStuck{state.value(QStringLiteral("text"), ReceiverText::receiveFailed()).toString()}};
    if (kind == u"parcelDamaged")
        return {Notice::ParcelDamaged{}};
    if (kind == u"noSpace")
        return {
            ReceiveShortfall{kindOf(state.value(QStringLiteral("kind")).toString()), 1, 2'100'000'000, 1'300'000'000}};
    // Carries no numbers of its own; how far it has come is in the context's progress.
    if (kind == u"receiving")
        return {Notice::Receiving{}};
    // Reached for a missing "notice" and for any word not matched above.
    return {arrivalOf(state)};
}

NoticeWords::Context contextOf(const QVariantMap& state)
{
    NoticeWords::Context context;
    context.downloads = "/sample";
    const int listed = state.value(QStringLiteral("listed")).toInt();
    for (int i = 0; i < listed; ++i)
        context.inClipboard.push_back(sampleID(i));
    context.copied = state.value(QStringLiteral("copied")).toBool();
    // The progress exists only when a fraction is given: 0.42 makes about 117.6 million of the 280
    // million bytes. A "secondsLeft" without a fraction is ignored.
    if (state.contains(QStringLiteral("fraction"))) {
        ReceiveProgress progress;
        progress.name = QStringLiteral("spacer.mp4");
        progress.kind = ItemKind::video;
        progress.count = 1;
        progress.total = 280'000'000;
        progress.received = std::uint64_t(state.value(QStringLiteral("fraction")).toDouble() * 280'000'000);
        if (state.contains(QStringLiteral("secondsLeft")))
            progress.secondsLeft = state.value(QStringLiteral("secondsLeft")).toDouble();
        context.progress = IncomingNow::of(progress);
    }
    return context;
}

} // namespace

// The stage reads its time from clock_, which the timer pushes on by five seconds at once instead
// of letting the motion play. The stage is a child of this object, which therefore deletes it.
StatusSample::StatusSample(QObject* parent) : QObject(parent), stage_(new IconDripStage(clock_, this))
{
    // The words are measured once the scene has laid them out; then every motion is run to its end.
    rest_.setSingleShot(true);
    rest_.setInterval(100);
    connect(&rest_, &QTimer::timeout, this, [this] { clock_.advance(std::chrono::seconds{5}); });
}

void StatusSample::setState(const QVariantMap& state)
{
    state_ = state;
    const auto notice = noticeOf(state);
    const auto context = contextOf(state);
    const double toward = state.value(QStringLiteral("toward"), -1).toDouble();
    // A positive toward puts the place at 52, any other value at 52 short of the panel's width.
    // Without the key toward is -1.
    stage_->setPlace(toward > 0 ? 52 : DripGeometry::panelSize.width() - 52, toward, false);
    stage_->setNotice(notice);
    stage_->setWords(NoticeWords::of(notice, context));
    const bool receiving = notice.kind() == Notice::Kind::receiving;
    stage_->animate(Number::emerge, 1, Curve::jump());
    // While receiving, the fall stays at 0; every other notice is shown fully fallen.
    stage_->animate(Number::fall, receiving ? 0 : 1, Curve::jump());
    stage_->animate(Number::fill, context.progress ? context.progress->fraction : 0, Curve::jump());
    // The one spring among the jumps, so it is not at its end until the clock moves on.
    stage_->animate(Number::ooze, 1, Curve::springing(0.42, 0.82));
    // Starting a running timer restarts it, so a second state set within 100 ms gets its full
    // wait.
    rest_.start();
}

void StatusSample::registerType()
{
    qmlRegisterType<StatusSample>("Plivok.Screens", 1, 0, "StatusSample");
    qmlRegisterType<TrayIconPicture>("Plivok.Screens", 1, 0, "TrayIconPicture");
}

TrayIconPicture::TrayIconPicture(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setImplicitSize(StatusIcon::side, StatusIcon::side);
    setAntialiasing(true);
    // Setting a look emits changed, and the repaint asked for here reads the state afresh.
    connect(this, &TrayIconPicture::changed, this, [this] { update(); });
}

void TrayIconPicture::setLook(const QString& look)
{
    look_ = look;
    emit changed();
}

// Both paint() and description() go through this, so the picture and its words agree. Idle and
// unknown looks give the default state.
IconState TrayIconPicture::state() const
{
    if (look_ == u"active")
        return {IconState::Look::active};
    if (look_ == u"receiving")
        return IconState::receiving(fraction_);
    if (look_ == u"offer")
        return {IconState::Look::offer};
    if (look_ == u"over")
        return {IconState::Look::over};
    return {};
}

QString TrayIconPicture::description() const
{
    return StatusIcon::description(state());
}

void TrayIconPicture::paint(QPainter* painter)
{
    const auto look = state();
    // The icon is drawn to the item's current size, so a scene can enlarge it beyond the implicit
    // side.
    StatusIcon::draw(*painter, QRectF{0, 0, width(), height()}, ink_, StatusIcon::mirrored(look),
                     StatusIcon::outlined(look), StatusIcon::progress(look));
}

} // namespace plivok::screens
