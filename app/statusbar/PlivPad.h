#pragma once

#include "app/menu/PlivArea.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace plivok {

/// An invisible window that lies over the tray icon while something sendable is dragged, so that the
/// drag can land on the icon. It never takes the focus. Where no compositor blends windows, it shows
/// what lay beneath it when it opened, so that it still looks like nothing is there.
class PlivPad : public QWidget {
    Q_OBJECT

public:
    explicit PlivPad(DropDestination& destination);

    /// Lies over `frame` and stays on top.
    void showOver(const QRect& frame);
    /// Gone on the next turn of the event loop, unless shown again before.
    void hideSoon();
    [[nodiscard]] bool wanted() const { return wanted_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    DropRelay relay_;
    bool translucent_ = false;
    bool wanted_ = false;
    QPixmap beneath_;
};

} // namespace plivok
