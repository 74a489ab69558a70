#pragma once

#include "app/hub/Arrival.h"
#include "app/welcome/MacWelcome.h"
#include "base/Listeners.h"
#include "base/Task.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace plivok {

class Clock;
class LoginItem;
class Settings;
class Station;

/// The first run as it goes: the card on show, the two permission rows and the first arrival. Nothing
/// listens on the network before the owner starts the permissions step, unless an earlier run did.
/// The cards read it from QML and call its actions. Main thread.
class MacWelcomeFlow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the first run makes its one flow")
    /// The step's raw value; empty once the flow is over.
    Q_PROPERTY(QString step READ stepName NOTIFY stepChanged)
    Q_PROPERTY(int stepsLeft READ stepsLeft NOTIFY deckChanged)
    Q_PROPERTY(QString network READ networkName NOTIFY rowsChanged)
    Q_PROPERTY(QString downloads READ downloadsName NOTIFY rowsChanged)
    Q_PROPERTY(bool arrived READ arrived NOTIFY arrivalChanged)
    Q_PROPERTY(QString arrivalKind READ arrivalKind NOTIFY arrivalChanged)
    Q_PROPERTY(QString arrivalFile READ arrivalFile NOTIFY arrivalChanged)
    Q_PROPERTY(QString arrivalText READ arrivalText NOTIFY arrivalChanged)
    Q_PROPERTY(QString pairedName READ pairedName NOTIFY devicesChanged)
    /// The link the pairing card shows as a code and copies; empty while the Station cannot give one.
    Q_PROPERTY(QString pairingLink READ pairingLink NOTIFY devicesChanged)
    /// The address where the phone's app is offered, from the setting "phoneAppSite"; empty without one.
    Q_PROPERTY(QString phoneSite READ phoneSite CONSTANT)

public:
    /// One permission row.
    enum class Row { waiting, asking, granted, denied };

    struct Services {
        LoginItem& login;
        /// Times the waits of the permissions step.
        Clock& clock;
        /// Where received files land: the permissions step checks that they can.
        std::filesystem::path downloads;
    };

    /// Watches the Station's devices from here on; `step` is the card to show first.
    MacWelcomeFlow(Station& station, Settings& settings, std::optional<MacWelcomeStep> step, Services services);
    ~MacWelcomeFlow() override;

    /// The facts at launch, from the Station, the two settings of the flow and the start at login.
    [[nodiscard]] static MacWelcomeFacts readFacts(Station& station, const Settings& settings, bool installed,
                                                   const LoginItem& login);

    /// The facts while the flow runs: installed, never done, received once the flow saw an arrival.
    [[nodiscard]] MacWelcomeFacts facts() const;
    [[nodiscard]] std::optional<MacWelcomeStep> step() const { return step_; }
    [[nodiscard]] Row network() const { return network_; }
    [[nodiscard]] Row downloads() const { return downloads_; }
    [[nodiscard]] const std::optional<Arrival>& arrival() const { return arrival_; }
    [[nodiscard]] bool paired() const;
    /// The first confirmed phone's name, "iPhone" when there is none.
    [[nodiscard]] QString pairedName() const;
    [[nodiscard]] QString pairingLink() const { return pairingLink_; }
    [[nodiscard]] int stepsLeft() const;
    [[nodiscard]] QString phoneSite() const;
    [[nodiscard]] Station& station() const { return station_; }
    [[nodiscard]] Clock& clock() const { return services_.clock; }

    /// To the next due card; the end of the flow when none is due.
    Q_INVOKABLE void advance();
    /// The permissions step: starts the Station when it never was, then checks both rows and moves on.
    /// Once per flow.
    Q_INVOKABLE void askPermissions();
    /// Turns on the start at login and moves on when it is on; otherwise the card stays.
    Q_INVOKABLE void launchAtLogin();
    /// Puts the pairing link on the clipboard, concealed.
    Q_INVOKABLE void copyLink();
    /// Ends the flow for good; `openMenu` asks for the menu afterwards. Only at the paste step, for the
    /// paste card's button.
    Q_INVOKABLE void finishFromPaste();
    /// The first item received while the flow runs; later ones are ignored.
    void noteArrival(const Arrival& arrival);
    void finish(bool openMenu);
    void show(MacWelcomeStep step);
    void close();

    /// Told when the flow ends; `true` asks for the menu.
    std::function<void(bool openMenu)> onFinish;
    /// Told when a phone got paired during the pairing step.
    std::function<void()> onPaired;

    /// "waiting", "asking", "granted" or "denied", as the cards read it.
    [[nodiscard]] static QString rowName(Row row);

signals:
    void stepChanged();
    /// The count of cards still due may have changed.
    void deckChanged();
    void rowsChanged();
    void arrivalChanged();
    void devicesChanged();

private:
    [[nodiscard]] QString stepName() const;
    [[nodiscard]] QString networkName() const { return rowName(network_); }
    [[nodiscard]] QString downloadsName() const { return rowName(downloads_); }
    [[nodiscard]] bool arrived() const { return arrival_.has_value(); }
    [[nodiscard]] QString arrivalKind() const;
    [[nodiscard]] QString arrivalFile() const;
    [[nodiscard]] QString arrivalText() const;

    void setStep(std::optional<MacWelcomeStep> step);
    void setRows(std::optional<Row> network, std::optional<Row> downloads);
    void stationChanged();
    void refreshLink();
    Task<void> checkPermissions();

    Station& station_;
    Settings& settings_;
    Services services_;
    std::optional<MacWelcomeStep> step_;
    Row network_ = Row::waiting;
    Row downloads_ = Row::waiting;
    std::optional<Arrival> arrival_;
    QString pairingLink_;
    bool watching_ = true;
    TaskRef asking_;
    /// What the Station's hook holds: empty once the flow is gone.
    std::shared_ptr<MacWelcomeFlow*> self_;
    Listeners<>::Subscription changes_;
    Scope scope_;
};

constexpr auto rawValues(MacWelcomeFlow::Row)
{
    using enum MacWelcomeFlow::Row;
    return std::array<std::pair<MacWelcomeFlow::Row, std::string_view>, 4>{
        {{waiting, "waiting"}, {asking, "asking"}, {granted, "granted"}, {denied, "denied"}}};
}

} // namespace plivok
