#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace plivok {

class Reruvu;
class Scope;
template <class T>
class Task;

/// The lock view as it shows the console before a session: which of its faces (no key, no server,
/// closed, a key that cannot be read), their texts, the link field's rule and error line, and its actions: making the
/// key, copying the owner's command line, taking a pasted console link and opening the console. Main thread.
class RwZamekStan : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(plivok::Reruvu* reruvu READ reruvu WRITE setReruvu NOTIFY reruvuChanged)
    /// "bezKlucza", "bezSerwera", "zamkniety" (which also stands for a session being opened), or
    /// "kluczNieczytelny" while a stored key cannot be read.
    Q_PROPERTY(QString twarz READ twarz NOTIFY changed)
    Q_PROPERTY(bool otwiera READ otwiera NOTIFY changed)
    /// Why the last session closed, or why the key cannot be read; empty when nothing is to be said.
    Q_PROPERTY(QString powod READ powod NOTIFY changed)
    /// The last login found that the server does not know this computer's key: the closed face offers the
    /// six words and the owner's command line as the no-server face does, so that the key can still reach
    /// the server's owner.
    Q_PROPERTY(bool kluczNieznany READ kluczNieznany NOTIFY changed)
    /// The six words of this computer's key; none without a key.
    Q_PROPERTY(QStringList slowa READ slowa NOTIFY changed)
    /// Which kind of key this computer has: in the chip under a PIN, or in software under a passphrase;
    /// empty without a key.
    Q_PROPERTY(QString rodzajKlucza READ rodzajKlucza NOTIFY changed)
    /// "klucz tego komputera: ID · SERVER".
    Q_PROPERTY(QString kluczLinia READ kluczLinia NOTIFY changed)
    Q_PROPERTY(QString link READ link WRITE setLink NOTIFY linkChanged)
    /// "Połącz z serwerem" may be pressed: the field is not empty (blanks count).
    Q_PROPERTY(bool moznaLaczyc READ moznaLaczyc NOTIFY linkChanged)
    Q_PROPERTY(bool skopiowano READ skopiowano NOTIFY changed)
    /// The error line above the face's main button; empty when there is none.
    Q_PROPERTY(QString blad READ blad NOTIFY changed)
    /// A key is being made, from this view or any other: its prompt is up or the key is being stored.
    Q_PROPERTY(bool robi READ robi NOTIFY changed)
    /// The stored key does not load here, or its chip does not answer or refuses it, or the last login found
    /// its PIN or passphrase wrong or locked out, and a new one may take its place if the operator asks.
    Q_PROPERTY(bool moznaZastapic READ moznaZastapic NOTIFY changed)
    /// The stored key may still come back, so reading it again is offered and done by itself meanwhile.
    Q_PROPERTY(bool moznaPonowic READ moznaPonowic NOTIFY changed)
    /// What becomes of a key that cannot be read, or whose secret was refused, under the reason: whether it
    /// comes back by itself, and what a new one in its place means.
    Q_PROPERTY(QString coDalej READ coDalej NOTIFY changed)

public:
    /// Where the copied line goes; the desktop's clipboard unless given another.
    using Schowek = std::function<void(const QString& text)>;

    explicit RwZamekStan(QObject* parent = nullptr);
    ~RwZamekStan() override;

    [[nodiscard]] Reruvu* reruvu() const { return reruvu_; }
    void setReruvu(Reruvu* reruvu);
    void setSchowek(Schowek schowek);
    /// Who is at this computer, in place of what the system says.
    void setKomputer(QString fullName, QString computerName);

    [[nodiscard]] QString twarz() const;
    [[nodiscard]] bool otwiera() const;
    [[nodiscard]] QString powod() const;
    [[nodiscard]] bool kluczNieznany() const;
    [[nodiscard]] QStringList slowa() const;
    [[nodiscard]] QString rodzajKlucza() const;
    [[nodiscard]] QString kluczLinia() const;
    [[nodiscard]] const QString& link() const { return link_; }
    void setLink(const QString& link);
    [[nodiscard]] bool moznaLaczyc() const { return !link_.isEmpty(); }
    [[nodiscard]] bool skopiowano() const { return skopiowano_; }
    [[nodiscard]] const QString& blad() const { return blad_; }
    [[nodiscard]] bool robi() const;
    [[nodiscard]] bool moznaZastapic() const;
    [[nodiscard]] bool moznaPonowic() const;
    [[nodiscard]] QString coDalej() const;

    /// This computer's public key as the server's command line takes it: base64url without padding;
    /// empty without a key.
    [[nodiscard]] QString kluczTekst() const;
    /// The line the copy button puts on the clipboard.
    [[nodiscard]] QString ownerLine() const;

    /// "Zrób klucz": makes the key; a failure's text goes to `blad`, a success clears it.
    Q_INVOKABLE void createKey();
    /// "Zrób nowy klucz w jego miejsce": gives up a stored key that cannot be read for a new one.
    Q_INVOKABLE void replaceKey();
    /// Copies the owner's command line, again at every press.
    Q_INVOKABLE void copyOwnerCommand();
    /// "Połącz z serwerem", or Return in the link field: proposes the link's server, or says that the text
    /// is no console link.
    Q_INVOKABLE void connectWithLink();
    /// "Spróbuj jeszcze raz": reads a key that could not be read again.
    Q_INVOKABLE void retryKey();
    /// "Otwórz": starts opening a session; the model's state shows how it goes.
    Q_INVOKABLE void openConsole();

signals:
    void reruvuChanged();
    void changed();
    void linkChanged();

private:
    void setBlad(QString text);
    void startMaking(Task<void> making);
    void lookUpKomputer();

    QPointer<Reruvu> reruvu_;
    QString link_;
    bool skopiowano_ = false;
    QString blad_;
    Schowek schowek_;
    std::optional<QString> fullName_;
    std::optional<QString> computerName_;
    std::unique_ptr<Scope> scope_;
};

} // namespace plivok
