#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QMimeData;
class QWidget;

namespace plivok {

/// Hears a drag enter the tray icon itself, where the tray embeds the icon's own window: a drag that
/// started in this program, which the drag watch may not report, reaches the icon that way. It takes
/// no drop; the pad that the report brings up does. Trays that draw the icon themselves give no window,
/// and then it hears nothing. Main thread.
class EnterRelay : public QObject {
    Q_OBJECT

public:
    /// `entered` says whether the drag holds something sendable.
    explicit EnterRelay(std::function<bool(const QMimeData&)> entered);
    ~EnterRelay() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void find();

    std::function<bool(const QMimeData&)> entered_;
    QPointer<QWidget> icon_;
};

} // namespace plivok
