#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace plivok {

class Reruvu;
struct ReruvuSerwer;

/// A server's name as the console shows it: the host of its address, or the whole address when it has
/// no host.
[[nodiscard]] QString rwServerName(const ReruvuSerwer& serwer);

/// A key id in full, 16 characters as four groups of four: what the operator compares with the key id
/// that the server's terminal printed. An id of another length is grouped as far as it goes.
[[nodiscard]] QString rwFullKeyIdDisplay(const QString& keyId);

/// The confirmation of a server that a console link proposed: its texts and the operator's two answers.
/// Shows nothing while nothing is proposed. Main thread.
class RwPolaczenieStan : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(plivok::Reruvu* reruvu READ reruvu WRITE setReruvu NOTIFY reruvuChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    /// "Połączyć z NAME?"
    Q_PROPERTY(QString naglowek READ naglowek NOTIFY changed)
    /// The proposed server's key id, all of it.
    Q_PROPERTY(QString kluczId READ kluczId NOTIFY changed)
    /// The warning that the current server's connection goes; empty while no server is set.
    Q_PROPERTY(QString ostrzezenie READ ostrzezenie NOTIFY changed)

public:
    explicit RwPolaczenieStan(QObject* parent = nullptr);

    [[nodiscard]] Reruvu* reruvu() const { return reruvu_; }
    void setReruvu(Reruvu* reruvu);

    [[nodiscard]] bool shown() const;
    [[nodiscard]] QString naglowek() const;
    [[nodiscard]] QString kluczId() const;
    [[nodiscard]] QString ostrzezenie() const;

    /// "Anuluj", or Escape: the proposal goes and nothing else changes.
    Q_INVOKABLE void cancel();
    /// "Połącz", or Return: the proposed server becomes the console's.
    Q_INVOKABLE void connectServer();

signals:
    void reruvuChanged();
    void changed();

private:
    QPointer<Reruvu> reruvu_;
};

} // namespace plivok
