#pragma once

#include <QObject>

namespace plivok {

/// Whether the owner's screen is locked, as the desktop says it. Starts unlocked until told otherwise.
/// Lives on the thread that made it.
class ScreenLock : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] bool locked() const { return locked_; }

signals:
    /// Only on a real change.
    void changed(bool locked);

protected:
    void set(bool locked)
    {
        if (locked == locked_)
            return;
        locked_ = locked;
        emit changed(locked);
    }

private:
    bool locked_ = false;
};

} // namespace plivok
