#pragma once

#include "app/hub/IncomingNow.h"
#include "app/statusbar/ArrivalPanel.h"
#include "app/statusbar/StatusIcon.h"
#include "app/ui/MenuWindow.h"
#include "base/Clock.h"
#include "base/Listeners.h"
#include "base/Task.h"
#include "platform/desktop/StatusItem.h"

#include <QObject>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QWindow;

namespace plivok {

class ClipboardWriter;
class Opener;
class PreviewSource;
class Station;

/// Plivok's face on the desktop: the tray icon in its five looks, what a click on it does, the menu
/// popover it opens and the arrival panel that announces what the Station received. There is one for
/// the life of the process. Main thread.
class StatusBar : public QObject, private NoticeActions {
    Q_OBJECT

public:
    /// The menu popover, as the status bar drives it.
    class Menu {
    public:
        virtual ~Menu() = default;
        /// Opens hanging from the icon.
        virtual void open(const StatusItem& item) = 0;
        virtual void close() = 0;
        [[nodiscard]] virtual bool isOpen() const = 0;
        /// The content asks for this height; the popover stays 320 points wide and lands on whole
        /// device pixels.
        virtual void setHeight(double height) = 0;
        /// Its window, whose keys the status bar watches for a paste.
        [[nodiscard]] virtual QWindow* window() const = 0;
        /// To be called whenever it opens or closes, by any means; the status bar sets it.
        std::function<void(bool open)> openChanged;
    };

    /// The console's card, which an Alt-click or a middle click on the icon shows.
    class Console {
    public:
        virtual ~Console() = default;
        /// The console has its key and its server; without them the click opens the menu.
        [[nodiscard]] virtual bool available() const = 0;
        /// Opens hanging from the icon; nothing when it is open already.
        virtual void open(const StatusItem& item) = 0;
        virtual void close() = 0;
        [[nodiscard]] virtual bool isOpen() const = 0;
    };

    /// The first-run window while it hangs at the icon.
    class Welcome {
    public:
        virtual ~Welcome() = default;
        /// The first-run flow still has a step to show.
        [[nodiscard]] virtual bool hasStep() const = 0;
        /// The window hangs at the icon now.
        [[nodiscard]] virtual bool shown() const = 0;
        /// Takes it off the icon, unhighlights the icon and orders it out a moment later.
        virtual void putAway() = 0;
        virtual void show() = 0;
        /// The flow takes the first arrival as its own.
        virtual void arrived(const Arrival& arrival) = 0;
    };

    struct Parts {
        Station& station;
        Clock& clock;
        Menu& menu;
        ClipboardWriter& clipboard;
        /// Opens and shows received files; none leaves those buttons without effect.
        Opener* opener = nullptr;
        std::filesystem::path downloads;
        std::shared_ptr<PreviewSource> previews;
        std::function<bool()> reduceMotion = [] { return false; };
        /// The Station's paste: true when it took the clipboard. None takes nothing.
        std::function<bool()> paste;
        /// Started by the installer: the icon shows only when told.
        bool hidden = false;
        /// None leaves every click to the menu.
        Console* console = nullptr;
    };

    explicit StatusBar(Parts parts, QObject* parent = nullptr);
    ~StatusBar() override;

    /// Opens the menu under the icon, unless it is open already.
    void openPopover();
    /// What a click on the icon does.
    void toggle(const StatusItem::Click& click);
    /// Announces `notice`: the icon pulses, and the panel shows it unless the menu or the first-run
    /// window already shows what happened.
    void showNotice(Notice notice);
    /// The Station's transfer under way changed.
    void incomingChanged(const std::optional<IncomingNow>& incoming);
    /// Something sendable is being dragged somewhere, and whether it hovers over the icon.
    void setDragOffer(bool offer);
    void setDragOver(bool over);
    /// The inbox or the clipboard list changed.
    void refresh();

    [[nodiscard]] StatusItem& item() { return item_; }
    [[nodiscard]] MenuWindow& menuWindow() { return menuWindow_; }
    [[nodiscard]] ArrivalPanel& arrivalPanel() { return panel_; }
    [[nodiscard]] const std::optional<IconState>& drawnIcon() const { return drawnIcon_; }
    /// Set while the first-run window exists; it goes by itself when the window does.
    std::weak_ptr<Welcome> welcome;

    /// Ctrl+V alone, the paste of this desktop.
    [[nodiscard]] static bool isPaste(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] IconState chosenIcon() const;
    void updateIcon();
    void pulse();
    void menuOpenChanged(bool open);
    void followSoon();
    void follow();
    [[nodiscard]] std::shared_ptr<Welcome> hangingWelcome() const;
    [[nodiscard]] PlacementRequest panelPlace() const;

    void copy(const Arrival& arrival) override;
    void open(const std::filesystem::path& file) override;
    void reveal(const std::filesystem::path& file) override;
    void downloadsSettings(bool permissions) override;
    void showSession(const PlivSession& session) override;

    Station& station_;
    Clock& clock_;
    Menu& menu_;
    Console* console_;
    ClipboardWriter& clipboard_;
    Opener* opener_;
    std::filesystem::path downloads_;
    std::function<bool()> paste_;

    StatusItem item_;
    MenuWindow menuWindow_;
    ArrivalPanel panel_;

    bool dragOffer_ = false;
    bool dragOver_ = false;
    bool pulsing_ = false;
    bool receiving_ = false;
    std::uint64_t pulseGeneration_ = 0;
    std::optional<IconState> drawnIcon_;
    /// The panel follows the transfer and the Station at most once in this time.
    static constexpr Duration followEvery = std::chrono::milliseconds{100};
    std::optional<IncomingNow> laterProgress_;
    bool wordsStale_ = false;
    Timer following_;
    Timer pulseEnd_;
    Timer settle_;
    Listeners<const std::optional<IncomingNow>&>::Subscription incoming_;
    Scope tasks_{[](const std::exception_ptr&) {}};
};

} // namespace plivok
