#pragma once

#include "app/ui/UiEnvironment.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

namespace plivok::test {

/// A window on the offscreen platform holding one item made from QML text that imports the controls.
class QmlScene {
public:
    explicit QmlScene(UiEnvironment::Services services = {});
    ~QmlScene();

    /// Makes `qml` (a body of one item, imports added) and shows it; fails the test on errors.
    QQuickItem* load(const QString& qml);
    /// Runs the event loop until nothing more happens for a moment, so animations can advance.
    void settle(int milliseconds = 50);

    QQmlEngine& engine() { return engine_; }
    QQuickWindow& window() { return window_; }

    /// The first descendant of `root` whose objectName is `name`.
    static QQuickItem* find(QQuickItem* root, const QString& name);

private:
    QQmlEngine engine_;
    QQuickWindow window_;
    std::unique_ptr<QQuickItem> root_;
};

} // namespace plivok::test
