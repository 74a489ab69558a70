#pragma once

#include "base/Await.h"
#include "kit/console/OperatorPrompt.h"

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

#include <cstdint>
#include <deque>
#include <functional>

namespace plivok {

/// The console window's own prompt for the operator key's PIN or passphrase, shown as a dialog over
/// everything else in the window. Each ask is one dialog and one answer; nothing typed is kept once the
/// dialog closes, and nothing is logged.
///
/// Asks that come while a dialog is open wait their turn and are shown one after another, in the order
/// they came: each belongs to a signature of its own that the operator has not refused, so neither may be
/// dropped or answered with the other's secret. A task that stops waiting (its owner went, or cancelled
/// it) takes its ask away, shown or not. Main thread only; it outlives every key that asks through it.
class ConsolePrompt final : public QObject, public OperatorPrompt {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application makes the console's prompt.")

    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    /// "pin", "newPin", "passphrase" or "newPassphrase"; empty while nothing is asked.
    Q_PROPERTY(QString rodzaj READ rodzaj NOTIFY changed)
    Q_PROPERTY(QString tytul READ tytul NOTIFY changed)
    /// What the key is about to do and what to type, the ask's reason in it.
    Q_PROPERTY(QString tresc READ tresc NOTIFY changed)
    /// The label of the secret's field.
    Q_PROPERTY(QString pole READ pole NOTIFY changed)
    /// True when a new secret is chosen, which is typed twice.
    Q_PROPERTY(bool nowy READ nowy NOTIFY changed)
    /// The label of the second field; empty when there is none.
    Q_PROPERTY(QString powtorzenie READ powtorzenie NOTIFY changed)
    /// Why the last OK was not taken; empty otherwise.
    Q_PROPERTY(QString blad READ blad NOTIFY bladChanged)

public:
    /// `showWindow` brings the console window up; it is called whenever a dialog comes up.
    explicit ConsolePrompt(std::function<void()> showWindow, QObject* parent = nullptr);
    /// Asks still waiting end as cancelled.
    ~ConsolePrompt() override;

    Task<std::optional<SecretBytes>> ask(Ask what, QString reason) override;

    [[nodiscard]] bool shown() const { return !queue_.empty(); }
    [[nodiscard]] QString rodzaj() const;
    [[nodiscard]] QString tytul() const;
    [[nodiscard]] QString tresc() const;
    [[nodiscard]] QString pole() const;
    [[nodiscard]] bool nowy() const;
    [[nodiscard]] QString powtorzenie() const;
    [[nodiscard]] const QString& blad() const { return blad_; }

    /// Whether OK may be pressed with these fields: a secret, and for a new one something in the second
    /// field too.
    Q_INVOKABLE bool ready(const QString& secret, const QString& repeat) const;
    /// OK. The shown ask gets `secret` and the dialog moves on; false when it is not taken (nothing is
    /// asked, the field is empty, or a new secret was not typed the same twice, which `blad` then says).
    Q_INVOKABLE bool answer(QString secret, QString repeat);
    /// Cancel, or Escape: the shown ask ends with nothing.
    Q_INVOKABLE void cancel();

signals:
    void changed();
    void bladChanged();
    /// The view empties its fields: the dialog closed, moved on to another ask, or refused what was typed.
    void wyczysc();

private:
    struct Pending {
        std::uint64_t id;
        Ask what;
        QString reason;
        Completion<std::optional<SecretBytes>> done;
    };
    class Withdrawal;

    [[nodiscard]] const Pending* current() const;
    void withdraw(std::uint64_t id);
    /// The shown ask has ended: shows the next, or closes.
    void moveOn();
    void setBlad(QString text);

    std::function<void()> showWindow_;
    std::deque<Pending> queue_;
    std::uint64_t next_ = 0;
    QString blad_;
    bool closing_ = false;
};

} // namespace plivok
