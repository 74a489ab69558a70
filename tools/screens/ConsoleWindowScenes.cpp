#include "tools/screens/ConsoleSample.h"
#include "tools/screens/SceneRegistry.h"

namespace plivok::screens {

void addConsoleWindowScenes(SceneRegistry& registry)
{
    ConsoleSample::registerType();
    const auto both = [](const QString& name, const QVariantMap& model) {
        std::vector<SceneState> states;
        for (const bool dark : {false, true}) {
            auto shown = model;
            shown.insert(QStringLiteral("dark"), dark);
            states.push_back({name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")), shown});
        }
        return states;
    };
    Scene window{QStringLiteral("console-window"), QUrl{QStringLiteral("qrc:/screens/ConsoleWindow.qml")}, {}};
    for (auto&& state : both(QStringLiteral("open"), modelOf({{"stan", QStringLiteral("otwarty")}})))
        window.states.push_back(std::move(state));
    for (auto&& state : both(QStringLiteral("locked"), modelOf({{"stan", QStringLiteral("zamkniety")}})))
        window.states.push_back(std::move(state));
    registry.add(std::move(window));
}

} // namespace plivok::screens
