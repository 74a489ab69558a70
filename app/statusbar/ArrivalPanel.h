#pragma once

#include "app/statusbar/IconDripStage.h"
#include "app/statusbar/Notice.h"
#include "app/statusbar/NoticeWords.h"
#include "base/Clock.h"
#include "platform/desktop/PopoverPlacement.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QQuickWindow;

namespace plivok {

class FloatingPanel;
class PreviewSource;

/// What the buttons and clicks of a notice do, outside the panel.
class NoticeActions {
public:
    virtual ~NoticeActions() = default;
    /// Puts this one arrival on the clipboard, alone.
    virtual void copy(const Arrival& arrival) = 0;
    virtual void open(const std::filesystem::path& file) = 0;
    virtual void reveal(const std::filesystem::path& file) = 0;
    /// Leads to where the Downloads folder can be written again (`permissions`), or emptied.
    virtual void downloadsSettings(bool permissions) = 0;
    virtual void showSession(const PlivSession& session) = 0;
};

/// The small window that hangs under the tray icon and announces what arrived: a bead runs out of the
/// icon, falls and opens into a pill with the notice's words, then withdraws after a time that suits
/// the notice. It never takes the focus. A newer notice takes over the one on screen in place; every
/// delayed step belongs to one generation of the panel and does nothing once a newer one began.
/// Main thread.
class ArrivalPanel : public QObject {
    Q_OBJECT

public:
    struct Parts {
        Clock& clock;
        NoticeActions& actions;
        /// What the words depend on beyond the notice: the clipboard, the Downloads folder.
        std::function<NoticeWords::Context()> context;
        /// Read at every show and hide.
        std::function<bool()> reduceMotion;
        std::shared_ptr<PreviewSource> previews;
    };

    explicit ArrivalPanel(Parts parts, QObject* parent = nullptr);
    ~ArrivalPanel() override;

    /// Shows `notice` hanging from the icon that `where` describes (the panel's size is filled in).
    void show(Notice notice, PlacementRequest where);
    /// The transfer under way has ended: its notice goes soon, unless an arrival takes over the bead.
    void endReceiving();
    /// Hides now.
    void dismiss();
    /// The transfer under way moved on; its notice follows it.
    void progressChanged(const std::optional<IncomingNow>& progress);
    /// The clipboard or the inbox changed while a notice is shown.
    void refreshWords();

    [[nodiscard]] const std::optional<Notice>& current() const { return current_; }
    [[nodiscard]] IconDripStage& stage() { return *stage_; }
    /// The window, once the first notice made it.
    [[nodiscard]] QQuickWindow* window() const { return window_.get(); }

    /// Where the panel goes for `where`: under a panel at the top, above one at the bottom, beside
    /// one at a side, with the icon's centre 52 points from the window's end on the icon's side.
    [[nodiscard]] static Placement placement(PlacementRequest where);

private:
    void makeWindow();
    void place(const PlacementRequest& where);
    void scheduleHide(Duration delay);
    void hide(std::uint64_t generation);
    void bounce(std::uint64_t generation);
    void hover(bool over);
    void pressed(int button);
    void tapped();
    void updateWords();
    void announce();
    void shapeWindow();

    Clock& clock_;
    NoticeActions& actions_;
    std::function<NoticeWords::Context()> context_;
    std::function<bool()> reduceMotion_;
    std::shared_ptr<PreviewSource> previews_;

    IconDripStage* stage_;
    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<QQuickWindow> window_;
    std::unique_ptr<QObject> scene_;
    FloatingPanel* floating_ = nullptr;

    std::optional<Notice> current_;
    std::uint64_t generation_ = 0;
    bool copied_ = false;
    std::optional<IncomingNow> lastSeen_;
    Timer hideWork_;
    Timer step_;
    Timer bounceStep_;
    Timer closeAfterCopy_;
};

} // namespace plivok
