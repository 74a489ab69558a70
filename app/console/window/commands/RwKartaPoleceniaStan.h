#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace plivok {

class Reruvu;

/// The command card as its view shows it: the open card's texts, its two fields written straight into
/// the model's card, the rows of who signs, whether the card may be signed now, and, once the server has
/// answered, which result to show. Signing runs on the model, which outlives the view. Main thread.
class RwKartaPoleceniaStan : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(plivok::Reruvu* reruvu READ reruvu WRITE setReruvu NOTIFY reruvuChanged)
    /// True while the model holds a card.
    Q_PROPERTY(bool obecna READ obecna NOTIFY changed)
    Q_PROPERTY(QString tytul READ tytul NOTIFY changed)
    Q_PROPERTY(QString opis READ opis NOTIFY changed)
    Q_PROPERTY(QString powod READ powod WRITE setPowod NOTIFY changed)
    /// Whether the card offers a receipt for the reporter at all.
    Q_PROPERTY(bool maKwit READ maKwit NOTIFY changed)
    Q_PROPERTY(QString naKwit READ naKwit WRITE setNaKwit NOTIFY changed)
    Q_PROPERTY(QStringList zdania READ zdania NOTIFY changed)
    /// The warning under a receipt text that is too long; empty when it fits.
    Q_PROPERTY(QString zaDlugie READ zaDlugie NOTIFY changed)
    /// [[label, value], …] for the box of who signs.
    Q_PROPERTY(QVariantList wiersze READ wiersze NOTIFY changed)
    /// The signing button's kind: "alarm" for the removals, else "tusz".
    Q_PROPERTY(QString rodzajPodpisu READ rodzajPodpisu NOTIFY changed)
    Q_PROPERTY(bool podpisuje READ podpisuje NOTIFY changed)
    Q_PROPERTY(bool moznaPodpisac READ moznaPodpisac NOTIFY changed)
    /// "formularz" before the answer; then "wykonane", "czeka", "przekazane" or "odrzucone"; empty
    /// without a card.
    Q_PROPERTY(QString twarz READ twarz NOTIFY changed)
    /// The sentence of the result.
    Q_PROPERTY(QString wynik READ wynik NOTIFY changed)
    /// Under a carried-out command: that the report it was about is still open, and why; else empty.
    Q_PROPERTY(QString zgloszenieOtwarte READ zgloszenieOtwarte NOTIFY changed)
    /// The line that approves a waiting command at the server's terminal; empty unless it waits and its
    /// id is one that is safe to paste into a shell.
    Q_PROPERTY(QString linia READ linia NOTIFY changed)
    /// When a waiting command lapses.
    Q_PROPERTY(QString wygasa READ wygasa NOTIFY changed)

public:
    explicit RwKartaPoleceniaStan(QObject* parent = nullptr);
    ~RwKartaPoleceniaStan() override;

    [[nodiscard]] Reruvu* reruvu() const { return reruvu_; }
    void setReruvu(Reruvu* reruvu);

    [[nodiscard]] bool obecna() const;
    [[nodiscard]] QString tytul() const;
    [[nodiscard]] QString opis() const;
    [[nodiscard]] QString powod() const;
    void setPowod(const QString& powod);
    [[nodiscard]] bool maKwit() const;
    [[nodiscard]] QString naKwit() const;
    void setNaKwit(const QString& naKwit);
    [[nodiscard]] QStringList zdania() const;
    [[nodiscard]] QString zaDlugie() const;
    [[nodiscard]] QVariantList wiersze() const;
    [[nodiscard]] QString rodzajPodpisu() const;
    [[nodiscard]] bool podpisuje() const { return podpisuje_; }
    [[nodiscard]] bool moznaPodpisac() const;
    [[nodiscard]] QString twarz() const;
    [[nodiscard]] QString wynik() const;
    [[nodiscard]] QString zgloszenieOtwarte() const;
    [[nodiscard]] QString linia() const;
    [[nodiscard]] QString wygasa() const;

    /// Signs and sends the card when it may be signed; returns at once.
    Q_INVOKABLE void podpisz();
    /// Takes the card away ("Anuluj", "Gotowe").
    Q_INVOKABLE void zamknij();
    /// The ready sentence at `index` becomes the whole receipt text.
    Q_INVOKABLE void wybierzZdanie(int index);

signals:
    void reruvuChanged();
    void changed();

private:
    QPointer<Reruvu> reruvu_;
    QMetaObject::Connection watch_;
    bool podpisuje_ = false;
};

} // namespace plivok
