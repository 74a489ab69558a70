// The yardstick for the application's start: a Qt Quick window with nothing in it. It leaves the moment
// its first frame is on screen, without tearing anything down, so that timing the whole process times
// only its start.

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>

#include <unistd.h>

int main(int argc, char** argv)
{
    // The renderer the application draws with.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication application(argc, argv);
    // A QML engine, as the application has one: any Qt Quick start pays for it.
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(320, 240);
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [] { _exit(0); });
    window.show();
    return QGuiApplication::exec();
}
