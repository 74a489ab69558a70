#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace plivok {

class Reruvu;
struct RwPolecenie;

/// The sheet of commands that wait for a second key, as its view shows them: one row per waiting
/// command in the model's order, with the content that this computer's key would sign, and the co-sign
/// and reject operations, which run on the model and so outlive the sheet. Main thread.
class RwCzekajaceStan : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(plivok::Reruvu* reruvu READ reruvu WRITE setReruvu NOTIFY reruvuChanged)
    /// One map per waiting command: `id`, `opis`, `kto` (author, time and reason), `podpisy` (signatures
    /// and expiry), `tresc` (the content the key signs; empty when it does not read), `uwaga` (why it
    /// cannot be signed; empty when it can), `podpisane` (this key's signature is on it already) and
    /// `mozna` (the co-sign button is enabled).
    Q_PROPERTY(QVariantList wiersze READ wiersze NOTIFY changed)

public:
    explicit RwCzekajaceStan(QObject* parent = nullptr);
    ~RwCzekajaceStan() override;

    [[nodiscard]] Reruvu* reruvu() const { return reruvu_; }
    void setReruvu(Reruvu* reruvu);

    [[nodiscard]] QVariantList wiersze() const;

    /// Whether this computer's key has signed the command already; never without a key.
    [[nodiscard]] bool signedHere(const RwPolecenie& polecenie) const;

    /// Co-signs the waiting command with this id; nothing for a command that is not waiting or whose
    /// content does not read. Returns at once.
    Q_INVOKABLE void podpisz(const QString& id);
    /// Rejects the waiting command with this id. Returns at once.
    Q_INVOKABLE void odrzuc(const QString& id);

signals:
    void reruvuChanged();
    void changed();

private:
    [[nodiscard]] const RwPolecenie* waiting(const QString& id) const;

    QPointer<Reruvu> reruvu_;
};

} // namespace plivok
