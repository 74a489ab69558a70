#pragma once

#include "base/Clock.h"

#include <QObject>
#include <QRect>

#include <memory>
#include <optional>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace plivok {

class DropDestination;
class FloatingPanel;

/// The landing field that opens under the icon while a sendable drag comes near: a small panel that
/// takes the drop itself and never the focus. It never closes by itself.
class Pocket : public QObject {
    Q_OBJECT

public:
    static constexpr QSize size{320, 104};

    Pocket(QQmlEngine& engine, DropDestination& destination);
    ~Pocket() override;

    /// Shows with its top-left corner at `origin`, unless it is shown already.
    void show(QPoint origin, double now);
    /// Closes on the next turn of the event loop, unless shown again before.
    void close();
    [[nodiscard]] bool shown() const { return shown_; }
    [[nodiscard]] double shownAt() const { return shownAt_; }
    /// Its place on screen while shown.
    [[nodiscard]] std::optional<QRect> frame() const;

    void setLit(bool lit);
    [[nodiscard]] bool lit() const { return lit_; }
    [[nodiscard]] QQuickWindow& window() { return *window_; }

private:
    std::unique_ptr<QQuickWindow> window_;
    FloatingPanel* panel_ = nullptr;
    std::unique_ptr<QQuickItem> content_;
    bool shown_ = false;
    bool wanted_ = false;
    bool lit_ = false;
    double shownAt_ = 0;
};

} // namespace plivok
