#pragma once

#include "app/hub/Postbox.h"
#include "app/hub/StationPorts.h"
#include "app/menu/DesktopMenu.h"
#include "app/menu/LinkaRequests.h"
#include "app/menu/MenuPopover.h"
#include "app/menu/SendPanel.h"
#include "app/menu/StationMenu.h"
#include "app/people/PeopleScreen.h"
#include "app/shell/ShellPorts.h"
#include "app/statusbar/IconDrops.h"
#include "app/statusbar/StatusBar.h"
#include "base/Listeners.h"

#include <filesystem>
#include <memory>

class QQmlEngine;

namespace plivok {

class CardExchange;
class ClipboardWriter;
class MediaHelper;
class Opener;
class PreviewSource;
class Reruvu;
class ReruvuPopover;

/// The tray icon, its menu popover and the arrival panel, wired to the Station: the menu follows the
/// Station's changes, the Station knows while the menu is open, and an open menu keeps the arrival
/// panel away.
class StatusBarFront final : public ShellStatusBar {
public:
    struct Parts {
        Station& station;
        /// Its mailbox being read is what the menu says of receiving over the internet; may be null.
        Postbox* postbox = nullptr;
        /// What the owner sends; without one there is no send screen, and nothing is taken by drops.
        Outbox* outbox = nullptr;
        /// The open request to a phone, which hangs over the menu; without it the menu asks no phone.
        MacLinka* linka = nullptr;
        /// The card exchange; without one there is no people screen.
        CardExchange* exchange = nullptr;
        /// Whether this computer can send at all; without it, from the Postbox's sender and card.
        std::function<bool()> canSend;
        Clock& clock;
        /// Has the shared controls installed; outlives this.
        QQmlEngine& engine;
        ClipboardWriter& clipboard;
        Opener& opener;
        MediaHelper* media = nullptr;
        std::filesystem::path downloads;
        std::shared_ptr<PreviewSource> previews;
        /// Asked at every showing and hiding of the arrival panel.
        std::function<bool()> reduceMotion = [] { return false; };
        /// Started by the installer: the icon waits until it is shown.
        bool hidden = false;
        /// The console and its card, which an alternate click on the icon shows; none leaves every click
        /// to the menu.
        Reruvu* console = nullptr;
        ReruvuPopover* consoleCard = nullptr;
    };

    explicit StatusBarFront(Parts parts);
    ~StatusBarFront() override;

    void setItemVisible(bool visible) override;
    void setWelcome(ShellWelcome* welcome) override;
    void openPopover() override;
    [[nodiscard]] std::optional<QRect> iconFrame() const override;
    /// Trays draw no pressed look of their own, so there is nothing to highlight.
    void highlight(bool) override {}

    /// Opens the menu on one of its screens.
    void reveal(Revealer::Screen screen);

    [[nodiscard]] StatusBar& bar() { return *bar_; }
    [[nodiscard]] MenuPopover& popover() { return popover_; }
    [[nodiscard]] SendPanel* sendPanel() { return send_.get(); }
    [[nodiscard]] PeopleScreen* peopleScreen() { return people_.get(); }
    [[nodiscard]] IconDrops* drops() { return drops_.get(); }

private:
    class PopoverMenu;
    class ConsoleCard;

    /// Ctrl+V in the menu: the clipboard to the Outbox, and the send screen when it took something.
    bool paste();
    [[nodiscard]] bool canSend() const;

    Station& station_;
    Postbox* postbox_;
    DesktopMenu desktop_;
    StationMenu menuStation_;
    MenuPopover popover_;
    std::unique_ptr<PopoverMenu> menu_;
    std::unique_ptr<ConsoleCard> console_;
    std::unique_ptr<LinkaRequests> requests_;
    std::unique_ptr<StatusBar> bar_;
    Outbox* outbox_;
    std::unique_ptr<OutboxSource> sendSource_;
    std::unique_ptr<SendPanel> send_;
    CardExchange* exchange_;
    std::unique_ptr<PeopleScreen> people_;
    std::unique_ptr<IconDrops> drops_;
    Listeners<Postbox::Field>::Subscription postboxChanges_;
    std::function<bool()> canSend_;
    Listeners<>::Subscription changes_;
};

} // namespace plivok
