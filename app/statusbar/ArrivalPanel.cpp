/*
 * Shows notices in a small floating window at the tray icon, animates them through the stage and
 * closes them again. show() starts a notice; timers, taps and buttons lead to dismiss(), which
 * runs hide(). The window and its scene are built on the first show and then reused. Delayed steps
 * of hiding, bouncing and closing after a copy carry the value of generation_ they started with
 * and do nothing once it has moved on. current_ is cleared as soon as closing begins, while the
 * stage keeps its notice until the drip is gone.
 */
#include "app/statusbar/ArrivalPanel.h"

#include "app/statusbar/StatusBarQml.h"
#include "app/ui/UiEnvironment.h"
#include "platform/desktop/FloatingPanel.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QPainterPath>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegion>

namespace plivok {

namespace {

using Number = IconDripStage::Number;
using std::chrono::milliseconds;

constexpr double lead = 52;   // the icon's centre from the window's end on its side
constexpr double margin = 36; // the icon's centre from the screen's end: 8 points, and half the bead

} // namespace

ArrivalPanel::ArrivalPanel(Parts parts, QObject* parent)
    : QObject(parent),
      clock_(parts.clock),
      actions_(parts.actions),
      context_(std::move(parts.context)),
      reduceMotion_(std::move(parts.reduceMotion)),
      previews_(std::move(parts.previews)),
      stage_(new IconDripStage(parts.clock, this))
{
    connect(stage_, &IconDripStage::hovered, this, &ArrivalPanel::hover);
    connect(stage_, &IconDripStage::pressed, this, &ArrivalPanel::pressed);
    connect(stage_, &IconDripStage::tapped, this, &ArrivalPanel::tapped);
    connect(stage_, &IconDripStage::frame, this, &ArrivalPanel::shapeWindow);
}

ArrivalPanel::~ArrivalPanel()
{
    // The scene goes first, while the window that its item is parented to still exists.
    scene_.reset();
    window_.reset();
}

Placement ArrivalPanel::placement(PlacementRequest where)
{
    where.window = DripGeometry::panelSize;
    where.lead = lead;
    where.inset = margin;
    const auto edge = PopoverPlacement::edgeOf(where.anchor, where.screen, where.available);
    if (edge == PanelEdge::top || edge == PanelEdge::bottom)
        return PopoverPlacement::place(where);
    // Beside a panel at a side, the drip hangs from the icon's top, opening away from the panel.
    Placement out;
    out.edge = edge;
    out.toward = edge == PanelEdge::left ? 1 : -1;
    // The icon's centre lies 52 points from the end the drip opens away from: the left end when it
    // opens to the right, the right end otherwise.
    out.anchorOffset = out.toward > 0 ? lead : DripGeometry::panelSize.width() - lead;
    // Takes whichever lies further into the screen, the icon's inner edge or the edge of the
    // available area, so a panel wider than its icon is respected.
    const double x = edge == PanelEdge::left ? std::max(where.anchor.right(), where.available.left())
                                             : std::min(where.anchor.left(), where.available.right());
    // Guards the division below against a scale of zero or less.
    const double scale = where.scale > 0 ? where.scale : 1;
    // Rounded to whole device pixels: at scale 2, 10.3 becomes 20.6, then 21, then 10.5.
    out.origin = {std::round((x - out.anchorOffset) * scale) / scale, std::round(where.anchor.top() * scale) / scale};
    return out;
}

void ArrivalPanel::makeWindow()
{
    engine_ = std::make_unique<QQmlEngine>();
    // The engine is given the motion preference of this moment, whereas show() and hide() ask for
    // it anew on each run.
    UiEnvironment::install(*engine_, {.clock = &clock_, .previews = previews_, .reduceMotion = reduceMotion_()});
    StatusBarQml::install(*engine_);
    window_ = std::make_unique<QQuickWindow>();
    window_->setColor(Qt::transparent);
    window_->setTitle(QStringLiteral("Plivok"));
    floating_ = new FloatingPanel(*window_, FloatingPanel::Keys::never);
    window_->resize(DripGeometry::panelSize.toSize());
    QQmlComponent component{engine_.get(), QUrl{QStringLiteral("qrc:/qt/qml/Plivok/StatusBar/ArrivalDrip.qml")}};
    if (!component.isReady()) {
        qWarning("%s", qPrintable(component.errorString()));
        return;
    }
    scene_.reset(component.createWithInitialProperties({{QStringLiteral("stage"), QVariant::fromValue(stage_)}}));
    if (auto* item = qobject_cast<QQuickItem*>(scene_.get())) {
        // This sets only the visual parent; scene_ still owns the item.
        item->setParentItem(window_->contentItem());
        item->setSize(DripGeometry::panelSize);
    } else {
        qWarning("%s", qPrintable(component.errorString()));
    }
}

void ArrivalPanel::place(const PlacementRequest& where)
{
    const auto placed = placement(where);
    stage_->setPlace(placed.anchorOffset, placed.toward, placed.edge == PanelEdge::bottom);
    floating_->showAt(placed.origin);
}

void ArrivalPanel::show(Notice notice, PlacementRequest where)
{
    // Raised before anything else, so that the pending steps of an earlier notice's closing cannot
    // hide this one.
    ++generation_;
    const auto kind = notice.kind();
    current_ = notice;
    if (!window_)
        makeWindow();
    const bool reduced = reduceMotion_();

    // A notice that is still closing counts as shown, because the stage keeps it until the last
    // step of hide(). The drip is then taken over where it stands, without being reset or placed
    // again.
    const bool nothingShown = !stage_->notice();
    if (nothingShown) {
        for (const auto number : {Number::emerge, Number::fill, Number::fall, Number::bump, Number::ooze})
            stage_->animate(number, 0, Curve::jump());
        place(where);
    }
    // Read before new animations are started, since the choices below depend on where the drip is
    // now.
    const auto before = stage_->shape();
    const bool hanging = before.emerge > 0.5 && before.fall < 0.5;

    copied_ = false;
    if (kind == Notice::Kind::receiving)
        lastSeen_ = context_ ? context_().progress : std::nullopt;
    // The stage needs the notice before updateWords(), which reads it from there, and the words
    // must be in place before a screen reader is told.
    stage_->setNotice(notice);
    updateWords();
    announce();

    const auto drop = reduced ? Curve::easeOut(0.2) : Curve::springing(0.46, 0.6);
    if (kind == Notice::Kind::receiving) {
        const auto curve = hanging ? Curve::springing(0.5, 1.0) : drop;
        stage_->animate(Number::emerge, 1, curve);
        stage_->animate(Number::fill, lastSeen_ ? lastSeen_->fraction : 0, curve);
        stage_->animate(Number::fall, 0, curve);
    } else {
        stage_->animate(Number::emerge, 1, drop);
        stage_->animate(Number::fall, 1, drop);
        // The drip has already fallen for the previous notice, so emerge and fall have little or
        // no way to go; the bounce is what shows that something new came.
        if (before.fall > 0.5 && !reduced)
            bounce(generation_);
    }
    // On a first appearance this starts 160 ms after the drop; with a notice already up, or with
    // reduced motion, it starts at once.
    if (stage_->ooze() < 1)
        stage_->animate(Number::ooze, 1, reduced ? Curve::easeOut(0.2) : Curve::springing(0.42, 0.82),
                        nothingShown && !reduced ? milliseconds{160} : milliseconds{0});

    // A notice without a delay has to cancel the timer left by the one before it, as that timer
    // calls dismiss() without checking the generation.
    if (const auto delay = notice.hideAfter())
        scheduleHide(*delay);
    else
        hideWork_.cancel();
}

void ArrivalPanel::scheduleHide(Duration delay)
{
    hideWork_ = clock_.after(delay, [this] { dismiss(); });
}

// Closes whatever is shown; with an empty stage it only clears the timer and current_. A second
// call during the closing starts the closing again under a new generation.
void ArrivalPanel::dismiss()
{
    hideWork_.cancel();
    current_.reset();
    if (!stage_->notice())
        return;
    hide(++generation_);
}

// Works in stages: ooze runs back first, the rest shrinks after 120 ms, and 380 ms later the
// window is hidden, 500 ms in all. With reduced motion the shrinking starts at once and the whole
// takes 380 ms.
void ArrivalPanel::hide(std::uint64_t generation)
{
    const bool reduced = reduceMotion_();
    stage_->animate(Number::ooze, 0, Curve::easeIn(reduced ? 0.12 : 0.16));
    const auto shrink = [this, generation, reduced] {
        // A show() during the wait has raised generation_, and its drip must not be shrunk.
        if (generation != generation_)
            return;
        const auto curve = reduced ? Curve::easeOut(0.18) : Curve::springing(0.36, 0.9);
        for (const auto number : {Number::emerge, Number::fill, Number::fall, Number::bump})
            stage_->animate(number, 0, curve);
        step_ = clock_.after(milliseconds{380}, [this, generation] {
            if (generation != generation_)
                return;
            // An empty stage is what makes the next show() start from the icon and place the
            // window afresh.
            stage_->setNotice(std::nullopt);
            if (floating_)
                floating_->hide();
        });
    };
    if (reduced)
        shrink();
    else
        step_ = clock_.after(milliseconds{120}, shrink);
}

// Ends a receiving notice after a pause of 320 ms. A show() within that time raises the
// generation, so the notice that follows takes over the hanging drip instead of the panel closing
// and opening again. Other kinds of notice are left alone.
void ArrivalPanel::endReceiving()
{
    if (!current_ || current_->kind() != Notice::Kind::receiving)
        return;
    current_.reset();
    hideWork_.cancel();
    const auto generation = ++generation_;
    step_ = clock_.after(milliseconds{320}, [this, generation] {
        if (generation == generation_)
            hide(generation);
    });
}

void ArrivalPanel::bounce(std::uint64_t generation)
{
    stage_->animate(Number::bump, 1, Curve::springing(0.16, 0.5));
    // The way back has its own timer, bounceStep_, so it does not share step_ with the closing
    // steps.
    bounceStep_ = clock_.after(milliseconds{110}, [this, generation] {
        if (generation == generation_)
            stage_->animate(Number::bump, 0, Curve::springing(0.34, 0.55));
    });
}

void ArrivalPanel::hover(bool over)
{
    // current_ is empty during closing, so the pointer cannot hold or restart a notice on its way
    // out. Standing notices keep their state whatever the pointer does.
    if (!current_ || current_->standing())
        return;
    if (over)
        hideWork_.cancel();
    else
        scheduleHide(milliseconds{2500});
}

void ArrivalPanel::progressChanged(const std::optional<IncomingNow>& progress)
{
    // Remembered even while another kind of notice is up. An empty progress does not erase it, so
    // the words of a receiving notice keep the last known value when the transfer has ended.
    if (progress)
        lastSeen_ = progress;
    const auto& shown = stage_->notice();
    if (!shown || shown->kind() != Notice::Kind::receiving)
        return;
    if (progress)
        stage_->animate(Number::fill, progress->fraction, Curve::springing(0.5, 1.0));
    updateWords();
}

void ArrivalPanel::refreshWords()
{
    if (stage_->notice())
        updateWords();
}

void ArrivalPanel::updateWords()
{
    const auto& shown = stage_->notice();
    if (!shown)
        return;
    auto context = context_ ? context_() : NoticeWords::Context{};
    // The context comes from outside; whether the notice was copied is known only to the panel and
    // is filled in here.
    context.copied = copied_;
    if (shown->kind() == Notice::Kind::receiving && !context.progress)
        context.progress = lastSeen_;
    stage_->setWords(NoticeWords::of(*shown, context));
}

void ArrivalPanel::announce()
{
    // A screen reader speaks a notification as it shows; the panel never takes the focus, so this is
    // the only way the words are heard. Later changes of the same notice are not spoken again.
    if (!scene_)
        return;
    if (auto* lines = scene_->findChild<QQuickItem*>(QStringLiteral("noticeLines"))) {
        QAccessibleEvent event{lines, QAccessible::ObjectShow};
        QAccessible::updateAccessibility(&event);
    }
}

void ArrivalPanel::tapped()
{
    const auto& shown = stage_->notice();
    if (!shown)
        return;
    // The file is revealed only for an arrival whose words name one; a tap on any other notice
    // just closes it.
    if (const auto file = stage_->noticeWords().reveals; file && shown->arrival())
        actions_.reveal(*file);
    dismiss();
}

void ArrivalPanel::pressed(int index)
{
    // Held as a copy, so the arrival or session passed to an action stays valid even if the
    // stage's notice changes meanwhile.
    const auto shown = stage_->notice();
    const auto& buttons = stage_->noticeWords().buttons;
    // The index comes from the scene and may no longer fit the current words: with two buttons, -1
    // and 2 are both ignored.
    if (!shown || index < 0 || std::size_t(index) >= buttons.size())
        return;
    switch (buttons[std::size_t(index)].action) {
    case NoticeButton::Action::copy:
        // copied_ makes a second press do nothing. This case returns instead of breaking, so the
        // panel stays up for 900 ms with the changed words.
        if (const auto* arrival = shown->arrival(); arrival && !copied_) {
            actions_.copy(*arrival);
            copied_ = true;
            updateWords();
            // Long enough to read the confirmation; then the notice has done its job.
            const auto generation = generation_;
            closeAfterCopy_ = clock_.after(milliseconds{900}, [this, generation] {
                if (generation == generation_)
                    dismiss();
            });
        }
        return;
    case NoticeButton::Action::open:
        if (const auto* arrival = shown->arrival(); arrival && arrival->url)
            actions_.open(*arrival->url);
        break;
    case NoticeButton::Action::allow:
        actions_.downloadsSettings(true);
        break;
    case NoticeButton::Action::freeSpace:
        actions_.downloadsSettings(false);
        break;
    case NoticeButton::Action::showSession:
        if (const auto* session = std::get_if<PlivSession>(&shown->value))
            actions_.showSession(*session);
        break;
    }
    // Reached by every action but copy, and also when there was nothing to act on, such as an
    // arrival without a link.
    dismiss();
}

// Runs on each frame of the stage, because the mask has to follow the drip as it changes shape.
void ArrivalPanel::shapeWindow()
{
    // Without a compositor nothing shows through, so the window takes the drip's outline instead.
    if (!window_ || !floating_ || floating_->translucent() || !window_->isVisible()
        || QGuiApplication::platformName() != u"xcb")
        return;
    QPainterPath outline;
    // The parts overlap; with the default odd-even rule the overlaps would become holes in the
    // window.
    outline.setFillRule(Qt::WindingFill);
    const auto parts = stage_->glass();
    outline.addEllipse(parts[0]);
    outline.addEllipse(parts[1]);
    const auto pill = parts[2];
    // A radius of half the height makes the ends of the pill round.
    outline.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    if (const auto tip = stage_->tip(); !tip.isEmpty())
        outline.addRect(tip);
    window_->setMask(QRegion(outline.toFillPolygon().toPolygon(), Qt::WindingFill));
}

} // namespace plivok
