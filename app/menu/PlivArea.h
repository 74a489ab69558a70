#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;

namespace plivok {

/// Where a drop lands, as a drop area hands it on. Main thread.
class DropDestination : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")

public:
    using QObject::QObject;
    /// A drag came over the area; true when it holds something that can be taken.
    virtual bool entered(const QMimeData& data) = 0;
    /// The drag went away without a drop.
    virtual void left() {}
    /// Let go over the area: true when it was taken.
    virtual bool dropped(const QMimeData& data) = 0;
};

/// Hands the messages of one drag to a destination: a drag is accepted, as a copy, only while the
/// destination can take what it holds.
class DropRelay {
public:
    explicit DropRelay(DropDestination* destination) : destination_(destination) {}

    /// True when the destination can take what the drag holds.
    bool enter(QDragEnterEvent* event);
    void move(QDragMoveEvent* event);
    void leave();
    /// True when the destination took it.
    bool drop(QDropEvent* event);
    void setDestination(DropDestination* destination) { destination_ = destination; }
    [[nodiscard]] DropDestination* destination() const { return destination_; }

private:
    QPointer<DropDestination> destination_;
    bool readable_ = false;
};

/// A drop area laid over content: it takes no clicks, so what lies below stays usable, and accepts a
/// drag only while its destination can take what the drag holds. `targeted` is true while such a drag
/// is over it.
class PlivArea : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(plivok::DropDestination* destination READ destination WRITE setDestination NOTIFY destinationChanged)
    Q_PROPERTY(bool targeted READ targeted NOTIFY targetedChanged)

public:
    explicit PlivArea(QQuickItem* parent = nullptr);

    [[nodiscard]] DropDestination* destination() const { return relay_.destination(); }
    void setDestination(DropDestination* destination);
    [[nodiscard]] bool targeted() const { return targeted_; }

signals:
    void destinationChanged();
    void targetedChanged();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setTargeted(bool targeted);

    DropRelay relay_{nullptr};
    bool targeted_ = false;
};

} // namespace plivok
