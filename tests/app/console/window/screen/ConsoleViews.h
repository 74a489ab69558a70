#pragma once

#include "app/console/look/charts/RwRysunek.h"
#include "app/console/window/ConsoleQml.h"

#include "tests/app/ui/QmlScene.h"

// The console links the widgets for its tray, and QtTest then takes the application for a QApplication;
// these views run under the GUI application of the screen tests.
#undef QT_WIDGETS_LIB
#include <QTest>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

namespace plivok::test {

/// The contrast of two colours by their relative luminance, from 1 to 21.
inline double contrast(QColor a, QColor b)
{
    const auto luminance = [](QColor c) {
        const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double x = luminance(a) + 0.05;
    const double y = luminance(b) + 0.05;
    return std::max(x, y) / std::min(x, y);
}

/// How far what `control` draws on taking the keys stands out from what was there before: the largest
/// contrast of a pixel before and after, along its left edge halfway down, 5 to either side.
inline double focusContrast(QmlScene& scene, QQuickItem* control)
{
    scene.settle();
    const QImage before = scene.window().grabWindow();
    control->forceActiveFocus(Qt::TabFocusReason);
    scene.settle();
    const QImage after = scene.window().grabWindow();
    const QPointF edge = control->mapToScene(QPointF(0, control->height() / 2));
    double most = 1;
    for (int dx = -5; dx <= 5; ++dx) {
        const QPoint at(int(edge.x()) + dx, int(edge.y()));
        most = std::max(most, contrast(before.pixelColor(at), after.pixelColor(at)));
    }
    return most;
}

/// `which` held down on the item with the keys: its press, `repeats` presses that the keyboard repeats,
/// and its release.
inline void holdKey(QmlScene& scene, Qt::Key which, int repeats = 3)
{
    const QString text = which == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
    for (int i = 0; i <= repeats; ++i) {
        QKeyEvent press(QEvent::KeyPress, which, Qt::NoModifier, text, i > 0);
        QCoreApplication::sendEvent(&scene.window(), &press);
    }
    QKeyEvent release(QEvent::KeyRelease, which, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&scene.window(), &release);
    scene.settle();
}

/// Console views on the offscreen screen, with keys and clicks as the user sends them.
struct ConsoleViews : testing::Test {
    /// `imports` head every view that `load` makes: the modules of the types the views use.
    explicit ConsoleViews(QString imports = QStringLiteral("import Plivok.Console.Look\n"))
        : imports(std::move(imports))
    {
        ConsoleQml::install(scene.engine());
    }

    QQuickItem* load(const QString& qml) { return scene.load(imports + qml); }
    /// Among the objects under `root`, else among its items: a repeater's items are no QObject children.
    static QQuickItem* find(QQuickItem* root, const char* name)
    {
        if (auto* found = QmlScene::find(root, QString::fromLatin1(name)))
            return found;
        for (auto* child : root->childItems()) {
            if (child->objectName() == QLatin1String(name))
                return child;
            if (auto* found = find(child, name))
                return found;
        }
        return nullptr;
    }
    void key(Qt::Key which)
    {
        QTest::keyClick(&scene.window(), which);
        scene.settle();
    }
    void click(QQuickItem* item, QPointF at)
    {
        QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, item->mapToScene(at).toPoint());
        scene.settle();
    }

    QString imports;
    QmlScene scene;
};

} // namespace plivok::test
