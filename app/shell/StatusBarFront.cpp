/*
 * Builds the menu popover, the adapters through which the status bar drives it, the bar itself,
 * and then the people and send screens for which the parts were given. Changes in the Station
 * refresh the bar, and changes in the Postbox refresh the screens; the popover's open signal tells
 * the people screen and the Outbox when the menu is showing. paste() and reveal() choose the
 * screen. The optional pieces stay null when their part is absent, so they are tested before use.
 */
#include "app/shell/StatusBarFront.h"

#include "app/console/window/popover/ReruvuPopover.h"
#include "app/people/CardExchange.h"

#include "app/hub/Postbox.h"
#include "app/hub/Station.h"
#include "app/send/Outbox.h"
#include "app/shell/SendFilePicker.h"
#include "app/shell/WelcomeFront.h"
#include "app/statusbar/ClipboardWriter.h"
#include "kit/console/Reruvu.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

namespace plivok {

/// The popover as the status bar drives it; the status bar tells the Station of each opening and closing.
class StatusBarFront::PopoverMenu final : public StatusBar::Menu {
public:
    explicit PopoverMenu(MenuPopover& popover) : popover_(popover)
    {
        // Inside the lambda openChanged is the callback inherited from the menu interface, not the
        // popover's signal of the same name. It is tested at each signal because it may not be
        // set.
        QObject::connect(&popover, &MenuPopover::openChanged, &popover, [this](bool open) {
            if (openChanged)
                openChanged(open);
        });
    }

    void open(const StatusItem& item) override { popover_.open(item.anchor()); }
    void close() override { popover_.close(); }
    [[nodiscard]] bool isOpen() const override { return popover_.isOpen(); }
    /// The popover follows its own content's height.
    void setHeight(double) override {}
    [[nodiscard]] QWindow* window() const override { return &popover_.window(); }

private:
    MenuPopover& popover_;
};

/// The console's card as the status bar drives it: there only while the console has a key and a server.
class StatusBarFront::ConsoleCard final : public StatusBar::Console {
public:
    ConsoleCard(Reruvu& console, ReruvuPopover& card) : console_(console), card_(card) {}

    [[nodiscard]] bool available() const override { return console_.hasKeyAndServer(); }
    void open(const StatusItem& item) override { card_.open(item.anchor()); }
    void close() override { card_.close(); }
    [[nodiscard]] bool isOpen() const override { return card_.isOpen(); }

private:
    Reruvu& console_;
    ReruvuPopover& card_;
};

StatusBarFront::StatusBarFront(Parts parts)
    : station_(parts.station),
      postbox_(parts.postbox),
      desktop_({.opener = parts.opener,
                .actions = parts.station.systemActions(),
                .media = parts.media,
                .downloads = parts.downloads}),
      menuStation_(parts.station, parts.clipboard, parts.postbox),
      popover_(parts.engine, menuStation_, desktop_, parts.clock),
      menu_(std::make_unique<PopoverMenu>(popover_)),
      console_(parts.console && parts.consoleCard ? std::make_unique<ConsoleCard>(*parts.console, *parts.consoleCard)
                                                  : nullptr),
      outbox_(parts.outbox),
      exchange_(parts.exchange)
{
    // Without an open request keeper requests_ stays null and the model is given none.
    if (parts.linka) {
        requests_ =
            std::make_unique<LinkaRequests>(*parts.linka, LinkaRequests::phonesOf(parts.station, parts.postbox));
        popover_.model().setRequests(requests_.get());
    }
    // The bar comes before the screens because the icon's drops need it. The paste callback looks
    // at people_ and outbox_ only when it is called, so it may be handed over while people_ is
    // still unmade. console_ is null unless both the console and its card were given, since the
    // adapter needs the two together.
    bar_ = std::make_unique<StatusBar>(StatusBar::Parts{
        .station = parts.station,
        .clock = parts.clock,
        .menu = *menu_,
        .clipboard = parts.clipboard,
        .opener = &parts.opener,
        .downloads = parts.downloads,
        .previews = std::move(parts.previews),
        .reduceMotion = std::move(parts.reduceMotion),
        .paste = [this] { return paste(); },
        .hidden = parts.hidden,
        .console = console_.get(),
    });
    // changes_ is the last member declared and so the first destroyed, which ends the listening
    // before bar_ goes.
    changes_ = parts.station.changed.listen([this] { bar_->refresh(); });
    canSend_ = std::move(parts.canSend);
    if (exchange_) {
        people_ = std::make_unique<PeopleScreen>(*exchange_, station_.macName(), parts.clock);
        popover_.model().leavingPeople = [this] { people_->leave(); };
        // The own card is offered nearby only while the owner can see it.
        QObject::connect(&popover_, &MenuPopover::openChanged, people_.get(),
                         [people = people_.get()](bool open) { people->setMenuOpen(open); });
    }
    // Without an Outbox the set-up ends here, with the people screen if there is one. send_ and
    // drops_ stay null, and reveal() falls back to the tabs when asked for the send screen.
    if (!outbox_) {
        popover_.setScreens({.people = people_.get()});
        return;
    }

    // Goes by way of the Station, as paste() does, instead of calling reveal() on this object.
    const auto showSend = [this] { station_.reveal(Revealer::Screen::send); };
    sendSource_ = std::make_unique<OutboxSource>(*outbox_);
    send_ = std::make_unique<SendPanel>(SendPanel::Parts{
        .source = *sendSource_,
        .canSend = [this] { return canSend(); },
        .chooseFiles = SendFilePicker::choose,
        .reveal = showSend,
    });
    popover_.setScreens({.send = send_.get(), .people = people_.get()});
    popover_.model().leavingSend = [this] { send_->leave(); };
    popover_.model().hasShipments = [this] { return !sendSource_->shipments().empty(); };
    // The relay is asked about the shipments only while the owner can see them.
    QObject::connect(&popover_, &MenuPopover::openChanged, send_.get(),
                     [outbox = outbox_](bool open) { outbox->setVisible(open); });
    drops_ = std::make_unique<IconDrops>(IconDrops::Parts{
        .bar = *bar_, .outbox = *outbox_, .engine = parts.engine, .clock = parts.clock, .showSend = showSend});
    if (postbox_)
        postboxChanges_ = postbox_->changed.listen([this](Postbox::Field field) {
            // canSend() may read the Postbox's sender and card, so a change there can alter what
            // the screens show. Progress of uploads and incoming parcels touches neither: a change
            // of uploads stops here, while a change of any other field but incoming refreshes both
            // screens.
            if (field != Postbox::Field::uploads && field != Postbox::Field::incoming) {
                send_->refresh();
                if (people_)
                    people_->refresh();
            }
        });
}

StatusBarFront::~StatusBarFront()
{
    // The listener uses send_ and people_, so it is ended before either can go.
    postboxChanges_.reset();
    drops_.reset();
    // The model holds a bare pointer to requests_, which is declared after popover_ and so
    // destroyed before it; clearing the pointer keeps the model from outliving what it points to.
    popover_.model().setRequests(nullptr);
}

// A function given in the parts decides alone. Otherwise a sender is not enough: the Postbox must
// also have a device card, and that card must be able to receive. With no Postbox the answer is
// no.
bool StatusBarFront::canSend() const
{
    if (canSend_)
        return canSend_();
    if (!postbox_ || !postbox_->sender())
        return false;
    const auto card = postbox_->deviceCard();
    return card && card->canReceive();
}

// Returns whether the paste was used up here. On the people screen that is true whatever
// pasteCard() makes of the clipboard, so the paste does not fall through to the Outbox.
bool StatusBarFront::paste()
{
    // On the people screen a paste is a card to add, never something to send.
    if (people_ && popover_.model().screen() == MenuModel::peopleScreen) {
        people_->pasteCard();
        return true;
    }
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // take() stands last because it acts on the data; the tests before it guard against a missing
    // Outbox and a null clipboard. When nothing is taken, the send screen is not revealed.
    if (!outbox_ || !data || !outbox_->take(Pasteboard::of(*data)))
        return false;
    station_.reveal(Revealer::Screen::send);
    return true;
}

void StatusBarFront::setItemVisible(bool visible)
{
    bar_->item().setVisible(visible);
}

void StatusBarFront::setWelcome(ShellWelcome* welcome)
{
    // The cast gives null both for a null welcome and for one of another kind, so either clears
    // the bar's welcome.
    if (auto* front = dynamic_cast<WelcomeFront*>(welcome))
        bar_->welcome = front->atIcon();
    else
        bar_->welcome.reset();
}

void StatusBarFront::openPopover()
{
    bar_->openPopover();
}

std::optional<QRect> StatusBarFront::iconFrame() const
{
    return bar_->item().geometry();
}

void StatusBarFront::reveal(Revealer::Screen screen)
{
    // The screen is chosen before the popover opens. A screen that was not made gives way to the
    // tabs: asked for people without a card exchange, the menu opens on the tabs.
    switch (screen) {
    case Revealer::Screen::devices:
        popover_.showScreen(QString(MenuModel::devicesScreen));
        break;
    case Revealer::Screen::people:
        popover_.showScreen(QString(people_ ? MenuModel::peopleScreen : MenuModel::tabs));
        break;
    case Revealer::Screen::send:
        popover_.showScreen(QString(send_ ? MenuModel::sendScreen : MenuModel::tabs));
        break;
    default:
        popover_.showScreen(QString(MenuModel::tabs));
        break;
    }
    bar_->openPopover();
}

} // namespace plivok
