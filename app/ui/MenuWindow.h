#pragma once

#include <QObject>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace plivok {

/// The link between the popover's content and its window. The status bar makes one, installs `resize`
/// and drives `settled`; until the popover has settled after opening, pages and heights jump to their
/// end instead of animating. Main thread only.
class MenuWindow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the status bar makes the one menu window")
    Q_PROPERTY(bool settled READ settled WRITE setSettled NOTIFY settledChanged)

public:
    explicit MenuWindow(QObject* parent = nullptr);

    [[nodiscard]] bool settled() const { return settled_; }
    /// Notifies only on a real change.
    void setSettled(bool settled);

    /// Sets the window's height; does nothing until the status bar installs it.
    Q_INVOKABLE void resize(double height) const;
    void setResize(std::function<void(double)> resize);

    /// The content size the popover must take for `height`, rounded to its device pixels; none when
    /// `current` is that size already, so the window is not touched.
    [[nodiscard]] static std::optional<QSizeF> contentSizeFor(double height, double scale, QSizeF current);

signals:
    void settledChanged();

private:
    bool settled_ = false;
    std::function<void(double)> resize_;
};

} // namespace plivok
