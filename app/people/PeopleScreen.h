#pragma once

#include "app/ui/KeyedRows.h"
#include "base/Clock.h"
#include "base/Listeners.h"
#include "base/Task.h"
#include "kit/exchange/FoundCircles.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <optional>

namespace plivok {

class PeopleSource;

/// The people screen as QML draws it: the own card with its QR code, the people met nearby, the search
/// by @name, the message line, the requests and the people. Read afresh from the card exchange and the
/// Postbox on every change; its own state is only the copied mark, the landing counts and the card
/// flying to a circle. The own card is advertised nearby exactly while the screen shows with the menu
/// open and the card is on it. Main thread.
class PeopleScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the shell makes the people screen")

    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    /// The own card with its QR code and the find field are shown, in place of the square box.
    Q_PROPERTY(bool showsCard READ showsCard NOTIFY changed)
    Q_PROPERTY(QString inviteLink READ inviteLink NOTIFY changed)
    /// What the square box says in place of the code; empty while the card is being prepared.
    Q_PROPERTY(QString boxText READ boxText NOTIFY changed)
    /// The owner's verified @name, without "@"; empty when there is none.
    Q_PROPERTY(QString handle READ handle NOTIFY changed)
    /// Under the @name: the own person card's name; else the computer's name above the hint.
    Q_PROPERTY(QString ownName READ ownName NOTIFY changed)
    Q_PROPERTY(QString macName READ macName CONSTANT)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool copied READ copied NOTIFY changed)
    Q_PROPERTY(bool hasPeople READ hasPeople NOTIFY changed)
    Q_PROPERTY(plivok::KeyedRows* requests READ requests CONSTANT)
    Q_PROPERTY(plivok::KeyedRows* contacts READ contacts CONSTANT)
    Q_PROPERTY(plivok::KeyedRows* nearby READ nearby CONSTANT)
    Q_PROPERTY(bool searching READ searching NOTIFY changed)
    /// "", "changed" or "message": what stands under the find field.
    Q_PROPERTY(QString findKind READ findKind NOTIFY changed)
    Q_PROPERTY(QString findMessage READ findMessage NOTIFY changed)
    /// The changed-identity row of a found card.
    Q_PROPERTY(QVariantMap found READ found NOTIFY changed)
    /// The own card is on its way to a circle.
    Q_PROPERTY(bool flying READ flying NOTIFY changed)
    /// The screen is on the menu.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY changed)

public:
    static constexpr Duration copiedFor = std::chrono::milliseconds{1500};

    /// `source` and `clock` outlive the screen.
    PeopleScreen(PeopleSource& source, QString macName, Clock& clock, QObject* parent = nullptr);
    ~PeopleScreen() override;

    [[nodiscard]] bool canSend() const;
    [[nodiscard]] bool showsCard() const;
    [[nodiscard]] QString inviteLink() const;
    [[nodiscard]] QString boxText() const;
    [[nodiscard]] QString handle() const;
    [[nodiscard]] QString ownName() const;
    [[nodiscard]] QString macName() const { return macName_; }
    [[nodiscard]] QString message() const;
    [[nodiscard]] bool copied() const { return copied_; }
    [[nodiscard]] bool hasPeople() const;
    [[nodiscard]] KeyedRows* requests() { return &requests_; }
    [[nodiscard]] KeyedRows* contacts() { return &contacts_; }
    [[nodiscard]] KeyedRows* nearby() { return &nearby_; }
    [[nodiscard]] bool searching() const;
    [[nodiscard]] QString findKind() const;
    [[nodiscard]] QString findMessage() const;
    [[nodiscard]] QVariantMap found() const;
    [[nodiscard]] bool flying() const { return flying_.has_value(); }
    [[nodiscard]] bool shown() const { return shown_; }
    void setShown(bool shown);
    /// The menu opened or closed.
    void setMenuOpen(bool open);

    Q_INVOKABLE void copyInvite();
    Q_INVOKABLE void pasteCard();
    /// The owner's decisions on a row, given the entry key the row showed (PeopleWords::entryKey): they
    /// reach that entry or none, whatever else the list holds.
    Q_INVOKABLE void accept(const QString& key);
    Q_INVOKABLE void reject(const QString& key);
    Q_INVOKABLE void addAnyway(const QString& key);
    Q_INVOKABLE void remove(const QString& key);
    Q_INVOKABLE void confirmNumber(const QString& key);

    /// A click on a circle that needs no confirmation: true when the own card may fly to it now. The
    /// person is kept as it is at this moment, for the landing.
    Q_INVOKABLE bool give(const QString& id);
    /// The flight arrived (or there was none): the landing is counted and the person added.
    Q_INVOKABLE void land();
    /// The second click on a warned circle: added with the warning it shows, without a flight.
    Q_INVOKABLE void confirm(const QString& id);
    /// The code card as a picture on the clipboard.
    Q_INVOKABLE void copyCode();

    /// What the field keeps of typed text; typing also takes away a message under the field.
    Q_INVOKABLE QString typed(const QString& text);
    /// Return in the field; `searchEnded` tells whether the text should go.
    Q_INVOKABLE void find(const QString& text);
    Q_INVOKABLE void addFoundAsNew();
    Q_INVOKABLE void declineFound();

    /// The back row: the message line goes.
    void leave();
    /// The Postbox changed.
    void refresh();

    /// The code card, `scale` pixels to a point: 144 points square, the code 128 points on white.
    [[nodiscard]] static QImage codeCard(const QString& link, int scale);

signals:
    void changed();
    /// A search came back; with `clear` it found a card, and the field empties.
    void searchEnded(bool clear);

private:
    void update();
    void advertise();
    [[nodiscard]] std::optional<Person> person(const QString& key) const;
    [[nodiscard]] std::optional<FoundPerson> nearbyPerson(const QString& id) const;
    [[nodiscard]] bool busy(const DeviceCard& card) const;
    [[nodiscard]] std::optional<QString> ownHandle() const;
    void prepareInvite();

    PeopleSource& exchange_;
    QString macName_;
    Clock& clock_;
    KeyedRows requests_;
    KeyedRows contacts_;
    KeyedRows nearby_;
    std::map<QString, int> landed_;
    std::optional<FoundPerson> flying_;
    bool copied_ = false;
    bool shown_ = false;
    bool menuOpen_ = false;
    std::optional<DeviceCard> preparedFor_;
    Timer copiedClear_;
    Listeners<>::Subscription changes_;
    Listeners<>::Subscription inviteChanges_;
    Scope scope_;
    TaskRef preparing_;
};

} // namespace plivok
