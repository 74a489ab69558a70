#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace plivok {

/// What the installer's card shows. Each property tells its change only when its value changes.
class InstallerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the installer makes its one model")
    /// "ready", "working" or "failed".
    Q_PROPERTY(QString mode READ modeName NOTIFY modeChanged)
    /// The failure, shown as it is.
    Q_PROPERTY(QString message READ message NOTIFY modeChanged)
    Q_PROPERTY(bool visible READ visible NOTIFY visibleChanged)
    /// The version already installed; empty for a first install.
    Q_PROPERTY(QString replaces READ replaces CONSTANT)
    Q_PROPERTY(bool downgrade READ downgrade CONSTANT)

public:
    enum class Mode { ready, working, failed };

    InstallerModel(QString replaces, bool downgrade, QObject* parent = nullptr);

    [[nodiscard]] Mode mode() const { return mode_; }
    [[nodiscard]] QString modeName() const;
    [[nodiscard]] const QString& message() const { return message_; }
    [[nodiscard]] bool visible() const { return visible_; }
    [[nodiscard]] const QString& replaces() const { return replaces_; }
    [[nodiscard]] bool downgrade() const { return downgrade_; }

    void setReady();
    void setWorking();
    void setFailed(const QString& message);
    void setVisible(bool visible);

signals:
    void modeChanged();
    void visibleChanged();

private:
    void change(Mode mode, const QString& message);

    Mode mode_ = Mode::ready;
    QString message_;
    bool visible_ = true;
    QString replaces_;
    bool downgrade_ = false;
};

} // namespace plivok
