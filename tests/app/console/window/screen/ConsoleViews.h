#pragma once

#include "app/console/look/charts/RwRysunek.h"
#include "app/console/window/ConsoleQml.h"

#include "tests/app/ui/QmlScene.h"

// The console links the widgets for its tray, and QtTest then takes the application for a QApplication;
// these views run under the GUI application of the screen tests.
#undef QT_WIDGETS_LIB
#include <QTest>

#include <gtest/gtest.h>

namespace plivok::test {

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
