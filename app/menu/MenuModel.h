#pragma once

#include "app/menu/AgentRows.h"
#include "app/menu/PhoneRequest.h"
#include "app/menu/SentItems.h"
#include "app/menu/SessionRows.h"
#include "base/Clock.h"
#include "base/Task.h"
#include "kit/model/CodeAgent.h"
#include "kit/model/PlivSession.h"

#include <QObject>
#include <QQuickItem>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <vector>

namespace plivok {

class MenuDesktop;
class MenuRequests;
class MenuStation;

/// The menu popover's content as QML reads it: which screen is shown, what each shows, and what the
/// owner's clicks and keys do. Main thread.
class MenuModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the menu popover makes its model")

    /// "tabs" for the main screen, else the deeper screen shown: "devices".
    Q_PROPERTY(QString screen READ screen NOTIFY screenChanged)
    Q_PROPERTY(bool deeper READ deeper NOTIFY screenChanged)
    /// The deeper screen to draw: the one shown, or the one just left while it slides away.
    Q_PROPERTY(QString shownScreen READ shownScreen NOTIFY screenChanged)
    Q_PROPERTY(QString title READ title NOTIFY screenChanged)

    Q_PROPERTY(plivok::SentItems* sent READ sent CONSTANT)
    /// The main screen's tab: 0 what arrived, 1 the coding sessions.
    Q_PROPERTY(int tab READ tab NOTIFY changed)
    Q_PROPERTY(plivok::SessionRows* sessions READ sessions CONSTANT)
    /// The count on the sessions' tab: runs that work now.
    Q_PROPERTY(int workingSessions READ workingSessions NOTIFY changed)
    /// What the sessions' tab says while it is empty.
    Q_PROPERTY(QString sessionsHint READ sessionsHint NOTIFY changed)
    /// The open request to a phone, hanging as a tag over the main screen.
    Q_PROPERTY(plivok::PhoneRequest* request READ request CONSTANT)
    Q_PROPERTY(bool hasReceived READ hasReceived NOTIFY changed)
    /// Empty while the listener listens.
    Q_PROPERTY(QString failure READ failure NOTIFY changed)
    /// {title, kind, fraction, detail, secondsLeft}, or null while nothing arrives.
    Q_PROPERTY(QVariant incoming READ incoming NOTIFY changed)
    /// The standing pairing link; empty while it cannot be had.
    Q_PROPERTY(QString pairingLink READ pairingLink NOTIFY changed)
    /// The link of the device waiting to be paired; empty when none waits or it has no key.
    Q_PROPERTY(QString pendingLink READ pendingLink NOTIFY changed)
    /// [{id, name, symbol}] of the paired phones and tablets.
    Q_PROPERTY(QVariantList devices READ devices NOTIFY changed)
    /// The paired coding agents.
    Q_PROPERTY(plivok::AgentRows* agents READ agents CONSTANT)
    /// The "Więcej" menu: [{kind, command, text, checked, shortcut, want, phone, entries}].
    Q_PROPERTY(QVariantList moreEntries READ moreEntries NOTIFY changed)

public:
    /// How long a deeper screen keeps its content after the return to the main screen, while it slides.
    static constexpr Duration leavingFor = std::chrono::milliseconds{700};

    MenuModel(MenuStation& station, MenuDesktop& desktop, Clock& clock, QObject* parent = nullptr);
    ~MenuModel() override;

    [[nodiscard]] QString screen() const { return screen_; }
    [[nodiscard]] bool deeper() const { return screen_ != tabs; }
    [[nodiscard]] QString shownScreen() const { return deeper() ? screen_ : leaving_; }
    [[nodiscard]] QString title() const;
    [[nodiscard]] SentItems* sent() { return &sent_; }
    [[nodiscard]] int tab() const;
    [[nodiscard]] SessionRows* sessions() { return &sessions_; }
    [[nodiscard]] int workingSessions() const;
    [[nodiscard]] QString sessionsHint() const;
    [[nodiscard]] PhoneRequest* request() { return &request_; }
    /// Who keeps the requests to phones; until then none can be made. It outlives the model, or is
    /// taken away first with nullptr.
    void setRequests(MenuRequests* requests) { request_.setKeeper(requests); }
    [[nodiscard]] bool hasReceived() const;
    [[nodiscard]] QString failure() const;
    [[nodiscard]] QVariant incoming() const;
    [[nodiscard]] QString pairingLink() const;
    [[nodiscard]] QString pendingLink() const;
    [[nodiscard]] QVariantList devices() const;
    [[nodiscard]] AgentRows* agents() { return &agents_; }
    [[nodiscard]] QVariantList moreEntries() const;

    /// Shows a deeper screen; a screen this menu does not have is ignored.
    Q_INVOKABLE void open(const QString& screen);
    /// The back row and Escape: a device waiting to be paired is discarded first, then the main screen.
    Q_INVOKABLE void goBack();
    /// The tab switch and its keys, also on the tab shown: they bring the owner back from a deeper
    /// screen.
    Q_INVOKABLE void chooseTab(int tab = 0);
    Q_INVOKABLE void retry();

    Q_INVOKABLE void openItem(const QString& id);
    Q_INVOKABLE void revealItem(const QString& id);
    Q_INVOKABLE void copyItem(const QString& id);
    Q_INVOKABLE void removeItem(const QString& id);
    /// Drags the item out of the menu from `source`, carrying its file or its text.
    Q_INVOKABLE void dragItem(const QString& id, QQuickItem* source);

    Q_INVOKABLE void copyLink(bool newDevice);
    Q_INVOKABLE void newCode();
    Q_INVOKABLE void beginPairing();
    Q_INVOKABLE void removeDevice(const QString& id);
    /// After the second click that confirms it.
    Q_INVOKABLE void disconnectAgent(const QString& id);
    /// A click on a session's row.
    Q_INVOKABLE void openSession(const QString& id);
    /// The context menu of a session's row: [{kind, text, action}].
    Q_INVOKABLE QVariantList sessionMenu(const QString& id) const;
    /// Runs an entry of that menu by its `action`.
    Q_INVOKABLE void runSessionEntry(const QString& id, int action);
    /// The working sessions' cursor now: {lit, changesIn} (milliseconds; 0 when it never changes).
    Q_INVOKABLE QVariantMap cursor(bool reduceMotion) const;
    /// Runs a "Więcej" entry by its `command`.
    Q_INVOKABLE void run(int command);
    Q_INVOKABLE void quit();

    /// Refreshes every value from the station and the desktop.
    void refresh();
    /// The menu was opened: the coding tools installed since are named.
    void opened();
    /// Whether the menu is on screen. Hidden, it lets the station's changes wait and catches up with
    /// them when shown again; shown, the changes of one turn of the event loop refresh it once.
    void setShown(bool shown);

    static constexpr QLatin1StringView tabs{"tabs"};
    static constexpr QLatin1StringView devicesScreen{"devices"};
    static constexpr QLatin1StringView sendScreen{"send"};
    static constexpr QLatin1StringView peopleScreen{"people"};

    /// Called when the owner goes back from the send screen.
    std::function<void()> leavingSend;
    /// Called when the owner goes back from the people screen; without it the menu has no such screen.
    std::function<void()> leavingPeople;
    /// Whether the Outbox has shipments; asked each time the "Więcej" menu is built. Without it, or
    /// without a send screen, that menu offers none.
    std::function<bool()> hasShipments;

signals:
    void screenChanged();
    void changed();

private:
    void setScreen(const QString& screen);
    void showSessions();
    void lookForAgents();
    [[nodiscard]] const PlivSession* findSession(const QString& id) const;
    void stationChanged();

    MenuStation& station_;
    MenuDesktop& desktop_;
    Clock& clock_;
    SentItems sent_;
    SessionRows sessions_;
    AgentRows agents_;
    std::vector<PlivSession> sessionList_;
    std::vector<CodeAgent> installed_;
    /// Ages and states are read again at least this often while sessions are listed.
    Timer ages_;
    PhoneRequest request_;
    QString screen_{tabs};
    QString leaving_;
    Timer leavingClear_;
    QString pairingLink_;
    bool shown_ = true;
    bool stale_ = false;
    bool refreshQueued_ = false;
    Scope scope_;
};

} // namespace plivok
