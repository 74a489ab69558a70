/*
 * Makes the console window when show() finds none, reports input in it to the model as activity,
 * and lets go of it on close so that the next show() builds another. The root item is loaded
 * before the window is created, so a failed load leaves no window. Model changes only set a flag;
 * the next drawn frame turns it into a timer start, and the timeout collects the script garbage.
 * Closed objects wait in closing_ until their deferred deletion, or until the destructor deletes
 * them.
 */
#include "app/console/window/ReruvuOkno.h"

#include "app/console/window/ConsoleQml.h"
#include "app/console/window/lock/ConsolePrompt.h"
#include "app/ui/QmlItem.h"
#include "base/Arenas.h"
#include "base/Log.h"
#include "base/Strings.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

namespace plivok {

namespace {

constexpr Log log{"reruvu"};

} // namespace

ReruvuOkno::ReruvuOkno(QQmlEngine& engine, Reruvu& reruvu, QObject* parent)
    : QObject(parent), engine_(engine), reruvu_(reruvu)
{
    // Set by hand once, as the signal tells only of later changes.
    paleta_.setCiemna(schemat_.ciemny());
    connect(&schemat_, &RwSchemat::changed, this, [this] { paleta_.setCiemna(schemat_.ciemny()); });
    watchForGivingBack();
}

void ReruvuOkno::watchForGivingBack()
{
    // A little after the frame, by when the screens let go have been deleted.
    givingBack_.setSingleShot(true);
    givingBack_.setInterval(100);
    connect(&givingBack_, &QTimer::timeout, this, [this] {
        // The window may have been closed during the wait.
        if (!window_)
            return;
        engine_.collectGarbage();
        handBackFreedMemory();
    });
    const auto changed = [this] { changedSinceGivenBack_ = true; };
    for (const auto signal :
         {&Reruvu::ekranChanged, &Reruvu::terazChanged, &Reruvu::ruchChanged, &Reruvu::maszynaChanged,
          &Reruvu::kontoChanged, &Reruvu::nazwyChanged, &Reruvu::zgloszeniaChanged, &Reruvu::naduzyciaChanged,
          &Reruvu::zespolChanged, &Reruvu::dziennikChanged, &Reruvu::stanChanged})
        connect(&reruvu_, signal, this, changed);
}

ReruvuOkno::~ReruvuOkno()
{
    // Closed windows that have not gone yet go now, while the palette they show is still here.
    for (auto& object : closing_)
        delete object.data();
    // The root item goes before the window whose content item it sits in.
    root_.reset();
    window_.reset();
}

void ReruvuOkno::setPytanie(ConsolePrompt* pytanie)
{
    // Remembered even while there is no window, for make() to hand to the next root item.
    pytanie_ = pytanie;
    if (root_)
        root_->setProperty("pytanie", QVariant::fromValue(pytanie_.data()));
}

void ReruvuOkno::show()
{
    if (!window_)
        make();
    // make() leaves window_ empty when the view fails to load, so it is checked again.
    if (!window_)
        return;
    window_->show();
    window_->raise();
    window_->requestActivate();
}

void ReruvuOkno::make()
{
    ConsoleQml::install(engine_);
    QQmlComponent component{&engine_, QUrl{QStringLiteral("qrc:/qt/qml/Plivok/Console/Window/ReruvuWidok.qml")}};
    auto root = QmlItem::make(component, {{QStringLiteral("reruvu"), QVariant::fromValue(&reruvu_)},
                                          {QStringLiteral("rw"), QVariant::fromValue(&paleta_)},
                                          {QStringLiteral("pytanie"), QVariant::fromValue(pytanie_.data())}});
    if (!root) {
        log.error("okno konsoli się nie wczytało: %1", component.errorString());
        return;
    }
    window_ = std::make_unique<QQuickWindow>();
    window_->setTitle(QStringLiteral("Reruvu"));
    window_->setMinimumSize(minimum);
    // On a screen smaller than the window it takes what the screen has, down to its minimum.
    QSize shown = size;
    const auto* screen = QGuiApplication::primaryScreen();
    // The minimum is applied last and wins: an available area of 1280 by 680 gives 1280 by 720.
    if (screen)
        shown = shown.boundedTo(screen->availableGeometry().size()).expandedTo(minimum);
    window_->resize(shown);
    root_ = std::move(root);
    // This sets the visual parent only; root_ still owns the item.
    root_->setParentItem(window_->contentItem());
    // The first size is given directly, since the connections below report only later changes.
    root_->setSize(QSizeF(shown));
    connect(window_.get(), &QWindow::widthChanged, root_.get(), [this](int width) { root_->setWidth(width); });
    connect(window_.get(), &QWindow::heightChanged, root_.get(), [this](int height) { root_->setHeight(height); });
    if (screen) {
        const auto free = screen->availableGeometry();
        window_->setPosition(free.center() - QPoint(shown.width() / 2, shown.height() / 2));
    }
    // As the window's filter, this object sees its input and its close before the window handles
    // them.
    window_->installEventFilter(this);
    connect(window_.get(), &QQuickWindow::frameSwapped, this, [this] {
        // Frames drawn without a change in the model, such as those of an animation, start
        // nothing. Starting a running timer begins its 100 ms anew, so changed frames in quick
        // succession end in one collection.
        if (changedSinceGivenBack_) {
            changedSinceGivenBack_ = false;
            givingBack_.start();
        }
    });
}

void ReruvuOkno::closed(Reruvu& reruvu)
{
    reruvu.closeOnLeaving(tx("Okno zostało zamknięte."));
}

bool ReruvuOkno::eventFilter(QObject* watched, QEvent* event)
{
    if (!window_ || watched != window_.get())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Activity is a press of the main or the secondary button, the pointer moving, a key or the wheel.
        if (const auto button = static_cast<QMouseEvent*>(event)->button();
            button == Qt::LeftButton || button == Qt::RightButton)
            reruvu_.noteActivity();
        break;
    case QEvent::KeyPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        reruvu_.noteActivity();
        break;
    case QEvent::Close:
        closed(reruvu_);
        // The window goes once its close has been delivered; from now on show() makes a new one.
        window_->removeEventFilter(this);
        // Drops the entries whose objects are gone by now, so the list does not grow with every
        // reopening.
        std::erase_if(closing_, [](const QPointer<QObject>& object) { return object.isNull(); });
        // Deleting here would destroy the window in the middle of its own event. release() empties
        // both members at once, which is what show() checks, and deleteLater() does the rest from
        // the event loop.
        for (QObject* object : {static_cast<QObject*>(root_.release()), static_cast<QObject*>(window_.release())}) {
            closing_.emplace_back(object);
            object->deleteLater();
        }
        // Not filtered out, so the window still handles its own close.
        return false;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace plivok
