/*
 * Registers four scenes of console parts, each in a light and a dark state.
 */
#include "app/console/window/ConsoleQml.h"
#include "tools/screens/SceneRegistry.h"

namespace plivok::screens {

void addConsoleScenes(SceneRegistry& registry)
{
    ConsoleQml::registerTypes();
    for (const auto* name : {"controls", "gauges", "charts", "widgets"}) {
        const QString scene = QString::fromLatin1(name);
        std::vector<SceneState> states;
        for (const bool dark : {false, true})
            states.push_back({dark ? QStringLiteral("dark") : QStringLiteral("light"), modelOf({{"dark", dark}})});
        // The QML file follows from the name: "gauges" becomes the scene console-gauges and the
        // page qrc:/screens/ConsoleGauges.qml, so a new name needs a page spelled that way.
        registry.add({QStringLiteral("console-") + scene,
                      QUrl{QStringLiteral("qrc:/screens/Console") + scene.at(0).toUpper() + scene.mid(1)
                           + QStringLiteral(".qml")},
                      std::move(states)});
    }
}

} // namespace plivok::screens
