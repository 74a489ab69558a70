/*
 * Turns what the Station reports, clicks and drags into the tray icon's look, the menu and the
 * arrival panel. Station callbacks end in showNotice(), which pulses the icon and then picks the
 * one place that tells the news, or in incomingChanged(), which feeds transfer progress to the
 * panel at a limited rate. The icon is derived anew from the drag flags, the transfer and the
 * pulse whenever one of them changes here. Clicks go to the first-run window, the console or the
 * menu, in that order.
 */
#include "app/statusbar/StatusBar.h"

#include "app/hub/Station.h"
#include "app/statusbar/ClipboardWriter.h"
#include "platform/desktop/Opener.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QWindow>

namespace plivok {

namespace {

using std::chrono::milliseconds;

/// The focus is in a field being edited, which pastes by itself.
bool editingText()
{
    auto* focus = QGuiApplication::focusObject();
    if (!focus)
        return false;
    // Asks the focused object whether it accepts input method text. An object that leaves the
    // query unanswered yields an invalid value, which reads as false.
    QInputMethodQueryEvent query{Qt::ImEnabled};
    QCoreApplication::sendEvent(focus, &query);
    return query.value(Qt::ImEnabled).toBool();
}

} // namespace

StatusBar::StatusBar(Parts parts, QObject* parent)
    : QObject(parent),
      station_(parts.station),
      clock_(parts.clock),
      menu_(parts.menu),
      console_(parts.console),
      clipboard_(parts.clipboard),
      opener_(parts.opener),
      downloads_(std::move(parts.downloads)),
      paste_(std::move(parts.paste)),
      panel_({parts.clock, *this,
              [this] {
                  // Built anew on each call, so the panel's words come from the Station's state at
                  // that moment.
                  NoticeWords::Context context;
                  context.inClipboard = station_.inClipboard();
                  context.downloads = downloads_;
                  context.progress = station_.incoming();
                  return context;
              },
              std::move(parts.reduceMotion), std::move(parts.previews)})
{
    item_.setToolTip(QStringLiteral("Plivok"));
    connect(&item_, &StatusItem::clicked, this, &StatusBar::toggle);

    menu_.openChanged = [this](bool open) { menuOpenChanged(open); };
    menuWindow_.setResize([this](double height) { menu_.setHeight(height); });
    QCoreApplication::instance()->installEventFilter(this);

    station_.onArrival = [this](const Arrival& arrival) { showNotice({arrival}); };
    station_.onParcel = [this](const Station::Notice& parcel) {
        showNotice({ParcelNotice{parcel.first, parcel.count, parcel.sender, parcel.inClipboard}});
    };
    station_.onParcelDamaged = [this] { showNotice({Notice::ParcelDamaged{}}); };
    station_.onParcelStuck = [this](const QString& headline) { showNotice({Notice::ParcelStuck{headline}}); };
    station_.onNoSpace = [this](const ReceiveShortfall& shortfall) { showNotice({shortfall}); };
    station_.onSession = [this](const PlivSession& session) { showNotice({session}); };
    station_.onSessionFailed = [this](const QString& reason) { showNotice({Notice::SessionFailed{reason}}); };
    incoming_ = station_.onIncomingChange.listen(
        [this](const std::optional<IncomingNow>& incoming) { incomingChanged(incoming); });

    // The icon gets its picture before it becomes visible.
    updateIcon();
    item_.setVisible(!parts.hidden);
}

StatusBar::~StatusBar()
{
    // These callbacks capture this, while the menu and the Station are only referenced here and
    // may live on; a later call would reach a destroyed object.
    menu_.openChanged = nullptr;
    station_.onArrival = nullptr;
    station_.onParcel = nullptr;
    station_.onParcelDamaged = nullptr;
    station_.onParcelStuck = nullptr;
    station_.onNoSpace = nullptr;
    station_.onSession = nullptr;
    station_.onSessionFailed = nullptr;
}

IconState StatusBar::chosenIcon() const
{
    // The order is the priority: a drag hides a transfer, and a transfer hides the pulse. Hovering
    // comes before the offer because both flags can be set at once.
    if (dragOver_)
        return {IconState::Look::over};
    if (dragOffer_)
        return {IconState::Look::offer};
    if (const auto& incoming = station_.incoming())
        return IconState::receiving(incoming->fraction);
    if (pulsing_)
        return {IconState::Look::active};
    return {IconState::Look::idle};
}

void StatusBar::updateIcon()
{
    const auto state = chosenIcon();
    // Progress arrives more often than the look changes: 0.500 and 0.504 both give step 100, so
    // the second draws nothing.
    if (drawnIcon_ == state)
        return;
    drawnIcon_ = state;
    const auto ink = QGuiApplication::palette().color(QPalette::WindowText);
    QIcon icon;
    for (const double scale : {1.0, 2.0})
        icon.addPixmap(QPixmap::fromImage(StatusIcon::image(state, ink, scale)));
    item_.setIcon(icon);
    // Trays read the tooltip out; it says what the icon shows.
    item_.setToolTip(StatusIcon::description(state));
}

void StatusBar::pulse()
{
    pulsing_ = true;
    // Each pulse makes the earlier ones' callbacks stale. With pulses at 0 and 1000 ms, the icon
    // calms down at 2600 ms, not at 1600.
    const auto generation = ++pulseGeneration_;
    updateIcon();
    pulseEnd_ = clock_.after(milliseconds{1600}, [this, generation] {
        if (generation != pulseGeneration_)
            return;
        pulsing_ = false;
        updateIcon();
    });
}

std::shared_ptr<StatusBar::Welcome> StatusBar::hangingWelcome() const
{
    // The returned pointer keeps the window alive while the caller uses it; null means that it is
    // gone or has no step left.
    auto window = welcome.lock();
    return window && window->hasStep() ? window : nullptr;
}

PlacementRequest StatusBar::panelPlace() const
{
    return item_.placementFor(DripGeometry::panelSize);
}

void StatusBar::showNotice(Notice notice)
{
    pulse();
    if (auto window = hangingWelcome()) {
        if (const auto* arrival = std::get_if<Arrival>(&notice.value))
            window->arrived(*arrival);
        // Asked again because arrived() may have finished the flow; then the notice goes on to the
        // menu check and the panel.
        if (window->hasStep() && window->shown())
            return; // the first-run window at the icon shows it already
    }
    if (menu_.isOpen())
        return; // so does the open menu
    panel_.show(std::move(notice), panelPlace());
}

void StatusBar::incomingChanged(const std::optional<IncomingNow>& incoming)
{
    updateIcon();
    if (incoming) {
        // Only the first progress of a transfer asks for the receiving notice, so later progress
        // does not bring it back. With the menu open at that moment, it is not asked for again
        // until the next transfer.
        const bool already = std::exchange(receiving_, true);
        if (!already && !menu_.isOpen())
            panel_.show({Notice::Receiving{}}, panelPlace());
        laterProgress_ = incoming;
        followSoon();
    } else {
        receiving_ = false;
        wordsStale_ = false;
        following_.cancel();
        // The notice ends on where the transfer got to.
        if (const auto last = std::exchange(laterProgress_, std::nullopt))
            panel_.progressChanged(last);
        panel_.progressChanged(incoming);
        panel_.endReceiving();
    }
}

void StatusBar::followSoon()
{
    // With changes at 0, 30 and 70 ms, the first is shown at once and the last at 100 ms; the one
    // at 30 ms is overwritten in laterProgress_.
    if (!following_.pending())
        follow();
    // Otherwise the end of the current interval carries the change.
}

void StatusBar::follow()
{
    following_.cancel();
    // Nothing new came during the interval, so no timer is started and the next change is shown
    // without delay.
    if (!laterProgress_ && !wordsStale_)
        return;
    // A transfer of many small files changes its progress and the inbox for each file: the panel
    // lays out its words anew at most once an interval, whatever the number of files.
    if (const auto progress = std::exchange(laterProgress_, std::nullopt))
        panel_.progressChanged(progress);
    else
        panel_.refreshWords();
    wordsStale_ = false;
    following_ = clock_.after(followEvery, [this] { follow(); });
}

void StatusBar::setDragOffer(bool offer)
{
    dragOffer_ = offer;
    updateIcon();
}

void StatusBar::setDragOver(bool over)
{
    dragOver_ = over;
    updateIcon();
}

void StatusBar::refresh()
{
    wordsStale_ = true;
    followSoon();
}

void StatusBar::toggle(const StatusItem::Click& click)
{
    // While the first-run flow has a step left, it takes every click, and neither the console nor
    // the menu is reached.
    if (auto window = hangingWelcome()) {
        if (window->shown())
            window->putAway();
        else
            window->show();
        return;
    }
    // Any click closes an open console, whichever button it was; only a further click can open the
    // menu.
    if (console_ && console_->isOpen()) {
        console_->close();
        return;
    }
    if (click.alternate && console_ && console_->available()) {
        menu_.close();
        panel_.dismiss();
        console_->open(item_);
        return;
    }
    if (menu_.isOpen())
        menu_.close();
    else
        openPopover();
}

void StatusBar::openPopover()
{
    if (menu_.isOpen())
        return;
    // toggle() does not get here with such a window, but a direct call can, and the menu would
    // then open at the same icon.
    if (auto window = hangingWelcome(); window && window->shown())
        window->putAway();
    panel_.dismiss();
    menu_.open(item_);
}

void StatusBar::menuOpenChanged(bool open)
{
    station_.setMenuOpen(open);
    if (!open) {
        settle_.cancel();
        menuWindow_.setSettled(false);
        return;
    }
    // Until the popover has come to rest its content jumps instead of animating.
    settle_ = clock_.after(milliseconds{250}, [this] {
        // Closing cancels this timer; the check also keeps a menu that is no longer open from
        // being marked as settled.
        if (menu_.isOpen())
            menuWindow_.setSettled(true);
    });
}

bool StatusBar::isPaste(int key, Qt::KeyboardModifiers modifiers)
{
    // The modifiers must match exactly, so Ctrl+Shift+V is not a paste.
    return key == Qt::Key_V && modifiers == Qt::ControlModifier;
}

bool StatusBar::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sits on the application and sees the events of all its objects, so the cheap
    // tests come first. Only the menu's own window counts below, as the same key press may be
    // delivered again to an item inside it.
    if (event->type() != QEvent::KeyPress || !menu_.isOpen())
        return false;
    auto* window = menu_.window();
    if (!window || watched != window)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!isPaste(key->key(), key->modifiers()) || editingText())
        return false;
    // A missing or refused paste beeps, and the key is consumed either way.
    if (!(paste_ && paste_()))
        QApplication::beep();
    return true;
}

void StatusBar::copy(const Arrival& arrival)
{
    clipboard_.write(std::span{&arrival, 1});
    station_.setInClipboard({arrival.id});
}

void StatusBar::open(const std::filesystem::path& file)
{
    // The lambda captures nothing on purpose: a coroutine copies its parameters into its frame,
    // but captures would die with the temporary lambda at the end of this statement. The path is
    // therefore passed by value, while the opener is a reference and must outlive the task.
    if (opener_)
        tasks_.spawn([](Opener& opener, std::filesystem::path file) -> Task<void> {
            co_await opener.openFile(std::move(file));
        }(*opener_, file));
}

void StatusBar::reveal(const std::filesystem::path& file)
{
    // Parameters instead of captures, for the same reason as in open().
    if (opener_)
        tasks_.spawn([](Opener& opener, std::filesystem::path file) -> Task<void> {
            co_await opener.reveal(std::move(file));
        }(*opener_, file));
}

void StatusBar::downloadsSettings(bool permissions)
{
    station_.systemActions().openPrivacySettings(permissions);
}

void StatusBar::showSession(const PlivSession& session)
{
    station_.openSession(session);
}

} // namespace plivok
