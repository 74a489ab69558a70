#include "tools/screens/ConsoleSample.h"
#include "tools/screens/SceneRegistry.h"

namespace plivok::screens {

void addConsoleDziennikScenes(SceneRegistry& registry)
{
    ConsoleSample::registerType();
    const auto open = [](std::initializer_list<std::pair<const char*, QVariant>> values) {
        auto model = modelOf(values);
        model.insert(QStringLiteral("stan"), QStringLiteral("otwarty"));
        model.insert(QStringLiteral("ekran"), QStringLiteral("dziennik"));
        return model;
    };
    const std::pair<const char*, QVariantMap> states[] = {
        // A whole chain over a long log, some entries too long for their line.
        {"caly", open({{"dziennik", 30}})},
        {"filtr", open({{"dziennik", 30}, {"filtr", QStringLiteral("zmiana")}})},
        {"pusty", open({{"filtr", QStringLiteral("zajrzenie")}})},
        // The server refuses the chain to a role that the login said may check it: no verdict yet.
        {"niesprawdzony", open({{"dziennik", 6},
                                {"rola", QStringLiteral("moderator")},
                                {"prawa", QVariantMap{{"teraz", "tak"}, {"dziennik", "tak"}}}})},
        {"sprawdza", open({{"dziennik", 6}, {"lancuch", QStringLiteral("wolny")}, {"sprawdz", true}})},
        {"przepisany", open({{"dziennik", 12}, {"lancuch", QStringLiteral("przepisany")}})},
        {"krotszy", open({{"dziennik", 12}, {"lancuch", QStringLiteral("krotszy")}})},
        {"wlasne", open({{"dziennik", 12}, {"rola", QStringLiteral("moderator")}})},
    };
    Scene scene{QStringLiteral("console-dziennik"), QUrl{QStringLiteral("qrc:/screens/ConsoleDziennik.qml")}, {}};
    for (const auto& [name, model] : states)
        for (const bool dark : {false, true}) {
            auto shown = model;
            shown.insert(QStringLiteral("dark"), dark);
            scene.states.push_back(
                {QString::fromLatin1(name) + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")), shown});
        }
    registry.add(std::move(scene));
}

} // namespace plivok::screens
