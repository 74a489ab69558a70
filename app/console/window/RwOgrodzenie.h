#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

namespace plivok {

/// Keeps Tab and Shift+Tab inside `obszar` while `czynne` holds: from its last control Tab goes to its
/// first, from its first Shift+Tab goes to its last, and no item outside it takes the keys that way. A
/// layer laid over the window holds one, so that the keys cannot walk on into what it dims. Of two
/// fences up at once in one window, the one that came up last leads.
class RwOgrodzenie : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* obszar READ obszar WRITE setObszar NOTIFY obszarChanged)
    Q_PROPERTY(bool czynne READ czynne WRITE setCzynne NOTIFY czynneChanged)

public:
    explicit RwOgrodzenie(QObject* parent = nullptr) : QObject(parent) {}
    ~RwOgrodzenie() override;

    [[nodiscard]] QQuickItem* obszar() const { return obszar_; }
    void setObszar(QQuickItem* obszar);
    [[nodiscard]] bool czynne() const { return czynne_; }
    void setCzynne(bool czynne);

    /// The item that Tab (`forward`) or Shift+Tab reaches from `from` without leaving `area`; none when
    /// nothing in `area` takes the keys.
    static QQuickItem* next(QQuickItem* area, QQuickItem* from, bool forward);

signals:
    void obszarChanged();
    void czynneChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Watches the window that the area is in while the fence is up, and no window otherwise.
    void watch();

    QPointer<QQuickItem> obszar_;
    QPointer<QQuickWindow> window_;
    QMetaObject::Connection windowChange_;
    bool czynne_ = false;
};

} // namespace plivok
