#pragma once

#include <QObject>

namespace plivok {

/// Whether this login session owns the seat: false while another user has taken the screen over.
/// Starts active until told otherwise. Lives on the thread that made it.
class UserSession : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] bool active() const { return active_; }

signals:
    /// Only on a real change.
    void changed(bool active);

protected:
    void set(bool active)
    {
        if (active == active_)
            return;
        active_ = active;
        emit changed(active);
    }

private:
    bool active_ = true;
};

/// The session's Active property from logind on the system bus. Without a bus nothing ever changes.
class LogindUserSession final : public UserSession {
    Q_OBJECT
public:
    explicit LogindUserSession(QObject* parent = nullptr);
};

} // namespace plivok
