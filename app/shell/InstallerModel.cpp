/*
 * Holds the mode, message and visibility that the installer's card binds to. The mode setters go
 * through `change`, which keeps mode and message in step, and ready and working clear an old
 * failure's text.
 */
#include "app/shell/InstallerModel.h"

namespace plivok {

InstallerModel::InstallerModel(QString replaces, bool downgrade, QObject* parent)
    : QObject(parent), replaces_(std::move(replaces)), downgrade_(downgrade)
{
}

QString InstallerModel::modeName() const
{
    switch (mode_) {
    case Mode::ready:
        return QStringLiteral("ready");
    case Mode::working:
        return QStringLiteral("working");
    case Mode::failed:
        break;
    }
    return QStringLiteral("failed");
}

void InstallerModel::change(Mode mode, const QString& message)
{
    // The message is compared too, so a second failure with another text still reaches the card.
    if (mode == mode_ && message == message_)
        return;
    mode_ = mode;
    // Both values are stored before the signal, since one signal serves both properties and its
    // handlers may read either.
    message_ = message;
    emit modeChanged();
}

void InstallerModel::setReady()
{
    change(Mode::ready, {});
}

void InstallerModel::setWorking()
{
    change(Mode::working, {});
}

void InstallerModel::setFailed(const QString& message)
{
    change(Mode::failed, message);
}

void InstallerModel::setVisible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    emit visibleChanged();
}

} // namespace plivok
