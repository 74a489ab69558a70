// Draws every registered scene in each of its states, in Polish and English, at scale 1 and 2, with
// the software renderer on the offscreen platform, into <out>/<scene>-<state>-<lang>@<scale>x.png.
// Any warning from Qt or QML makes it fail, so a test can run it.
//
//     plivok-screens --out DIR [--scene NAME]
#include "app/console/look/charts/RwRysunek.h"
#include "app/ui/UiEnvironment.h"
#include "base/Language.h"
#include "tools/screens/SamplePictures.h"
#include "tools/screens/SceneRegistry.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace plivok;
using namespace plivok::screens;

int warnings = 0;
QtMessageHandler standard = nullptr;

void countWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        ++warnings;
    if (standard)
        standard(type, context, message);
}

void pump(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Objects that QML destroyed go only here, as they would in the running program's loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

/// Pumps until every chart picture being drawn is done, so that no picture misses one.
bool pumpUntilDrawn()
{
    QElapsedTimer timer;
    timer.start();
    while (RwRysunek::inFlight() > 0) {
        if (timer.elapsed() > 30'000)
            return false;
        pump(5);
    }
    pump(20);
    return RwRysunek::inFlight() == 0;
}

bool render(const Scene& scene, const SceneState& state, Language language, int scale, const QDir& out)
{
    const Language::Binding bound{language};
    QQmlEngine engine;
    UiEnvironment::install(engine, {.previews = std::make_shared<SamplePictures>()});
    QQmlComponent component{&engine, scene.qml};
    if (component.isError()) {
        // Making an object from a broken component would crash.
        std::fprintf(stderr, "%s: %s\n", qPrintable(scene.name), qPrintable(component.errorString()));
        return false;
    }
    QQuickWindow window;
    window.setColor(Qt::transparent);
    std::unique_ptr<QObject> object{component.createWithInitialProperties({{QStringLiteral("model"), state.model}})};
    auto* item = qobject_cast<QQuickItem*>(object.get());
    if (!item) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(scene.name), qPrintable(component.errorString()));
        return false;
    }
    item->setParentItem(window.contentItem());
    window.resize(int(std::ceil(item->implicitWidth())), int(std::ceil(item->implicitHeight())));
    item->setSize(window.size());
    window.show();
    pump(400); // layouts, pictures and entrance motion come to rest
    // A scene whose layout settled at another size than it first said is drawn again at that size.
    const QSize settled{int(std::ceil(item->implicitWidth())), int(std::ceil(item->implicitHeight()))};
    if (settled != window.size()) {
        window.resize(settled);
        item->setSize(window.size());
        pump(200);
    }
    if (!pumpUntilDrawn()) {
        std::fprintf(stderr, "%s: the charts were not drawn in time\n", qPrintable(scene.name));
        return false;
    }
    const auto image = window.grabWindow();
    const auto file = out.filePath(
        QStringLiteral("%1-%2-%3@%4x.png").arg(scene.name, state.name, language.rawValue(), QString::number(scale)));
    if (image.isNull() || !image.save(file)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        return false;
    }
    return true;
}

/// `part` is "I/N": only every N-th state from the I-th on, so that several processes can share the work.
int drawAll(const QDir& out, const QString& only, const QString& part, int scale)
{
    int index = 0;
    int count = 1;
    if (const auto pieces = part.split(u'/'); pieces.size() == 2) {
        index = pieces[0].toInt();
        count = std::max(1, pieces[1].toInt());
    }
    SceneRegistry registry;
    addControlScenes(registry);
    addWelcomeScenes(registry);
    addMenuScenes(registry);
    addInstallerScenes(registry);
    addStatusBarScenes(registry);
    addSendScenes(registry);
    addPeopleScenes(registry);
    addConsoleScenes(registry);
    addConsoleWindowScenes(registry);
    addConsoleLockScenes(registry);
    addConsoleCardScenes(registry);
    addConsoleDziennikScenes(registry);
    addConsoleModerationScenes(registry);
    addConsoleNaduzyciaScenes(registry);
    addConsoleCodeReportScenes(registry);
    addConsoleStatsScenes(registry);
    bool drawn = true;
    int position = -1;
    for (const auto& scene : registry.scenes()) {
        if (!only.isEmpty() && scene.name != only)
            continue;
        for (const auto& state : scene.states) {
            if (++position % count != index % count)
                continue;
            for (const auto language : Language::allCases())
                drawn = render(scene, state, language, scale, out) && drawn;
        }
    }
    if (warnings > 0)
        std::fprintf(stderr, "%d warnings at scale %d\n", warnings, scale);
    return drawn && warnings == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Each scale runs in a process of its own, since Qt reads the scale factor once at start.
    // A copy, since changing the environment may move the variables it holds.
    const QByteArray scaleVariable = qgetenv("PLIVOK_SCREENS_SCALE");
    // Nothing is shown, so no display is needed, not even by the process that only starts the others.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!scaleVariable.isNull()) {
        qputenv("QT_SCALE_FACTOR", scaleVariable);
        qunsetenv("QT_SCREEN_SCALE_FACTORS");
        qunsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        standard = qInstallMessageHandler(countWarnings);
    }
    QGuiApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption outOption{QStringLiteral("out"), QStringLiteral("Folder for the pictures."),
                                       QStringLiteral("folder")};
    const QCommandLineOption sceneOption{QStringLiteral("scene"), QStringLiteral("Draw this scene alone."),
                                         QStringLiteral("name")};
    const QCommandLineOption partOption{
        QStringLiteral("part"), QStringLiteral("Draw only every N-th state from the I-th on."), QStringLiteral("I/N")};
    parser.addOptions({outOption, sceneOption, partOption});
    parser.process(application);
    if (!parser.isSet(outOption)) {
        std::fprintf(stderr, "--out is needed\n");
        return 2;
    }
    QDir out{parser.value(outOption)};
    if (!out.mkpath(QStringLiteral(".")))
        return 2;

    if (!scaleVariable.isNull()) {
        QGuiApplication::setFont(QFont(QStringLiteral("Inter")));
        return drawAll(out, parser.value(sceneOption), parser.value(partOption),
                       QString::fromLatin1(scaleVariable).toInt());
    }
    int failed = 0;
    for (const auto* scale : {"1", "2"}) {
        QProcess child;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PLIVOK_SCREENS_SCALE"), QString::fromLatin1(scale));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            ++failed;
    }
    return failed == 0 ? 0 : 1;
}
