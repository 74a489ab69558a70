/*
 * Hosts one QML item at a time in a shown window, for tests that need a live scene. Services are
 * installed in the engine first, load then builds the item and shows it, and settle keeps events
 * and animations going.
 */
#include "tests/app/ui/QmlScene.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace plivok::test {

QmlScene::QmlScene(UiEnvironment::Services services)
{
    UiEnvironment::install(engine_, std::move(services));
    window_.resize(400, 600);
    window_.show();
}

QmlScene::~QmlScene()
{
    root_.reset();
}

QQuickItem* QmlScene::load(const QString& qml)
{
    QQmlComponent component{&engine_};
    // The two import lines come first, so line numbers in QML errors are two higher than in the
    // given text.
    component.setData(("import QtQuick\nimport Plivok.Ui\n" + qml).toUtf8(), QUrl{QStringLiteral("qrc:/test.qml")});
    std::unique_ptr<QObject> object{component.create()};
    if (!object) {
        ADD_FAILURE() << component.errorString().toStdString();
        return nullptr;
    }
    auto* item = qobject_cast<QQuickItem*>(object.release());
    // Destroys the item of an earlier load, so pointers from it end here.
    root_.reset(item);
    // Sets the visual parent only; root_ keeps ownership.
    item->setParentItem(window_.contentItem());
    settle();
    return item;
}

void QmlScene::settle(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // Runs for the full time even when no events are left.
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

QQuickItem* QmlScene::find(QQuickItem* root, const QString& name)
{
    return root->findChild<QQuickItem*>(name);
}

} // namespace plivok::test
