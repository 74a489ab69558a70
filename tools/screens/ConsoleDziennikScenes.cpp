#include "tools/screens/ConsoleSample.h"
#include "tools/screens/SceneRegistry.h"

namespace plivok::screens {

namespace {

QVariantMap openOn(std::initializer_list<std::pair<const char*, QVariant>> values)
{
    auto model = modelOf(values);
    model.insert(QStringLiteral("stan"), QStringLiteral("otwarty"));
    model.insert(QStringLiteral("ekran"), QStringLiteral("dziennik"));
    return model;
}

void addLightAndDark(Scene& scene, const char* name, const QVariantMap& model)
{
    for (const bool dark : {false, true}) {
        auto shown = model;
        shown.insert(QStringLiteral("dark"), dark);
        scene.states.push_back(
            {QString::fromLatin1(name) + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")), shown});
    }
}

} // namespace

void addConsoleDziennikScenes(SceneRegistry& registry)
{
    ConsoleSample::registerType();
    // A whole chain over a long log, some entries too long for their line.
    const auto whole = openOn({{"dziennik", 30}});
    // The server refuses the chain to a role that the login said may check it: no verdict comes.
    const auto refused = openOn({{"dziennik", 6},
                                 {"rola", QStringLiteral("moderator")},
                                 {"prawa", QVariantMap{{"teraz", "tak"}, {"dziennik", "tak"}}}});

    Scene scene{QStringLiteral("console-dziennik"), QUrl{QStringLiteral("qrc:/screens/ConsoleDziennik.qml")}, {}};
    addLightAndDark(scene, "caly", whole);
    addLightAndDark(scene, "filtr", openOn({{"dziennik", 30}, {"filtr", QStringLiteral("zmiana")}}));
    addLightAndDark(scene, "pusty", openOn({{"filtr", QStringLiteral("zajrzenie")}}));
    addLightAndDark(scene, "niesprawdzony", refused);
    addLightAndDark(scene, "sprawdza",
                    openOn({{"dziennik", 6}, {"lancuch", QStringLiteral("wolny")}, {"sprawdz", true}}));
    addLightAndDark(scene, "przepisany", openOn({{"dziennik", 12}, {"lancuch", QStringLiteral("przepisany")}}));
    addLightAndDark(scene, "krotszy", openOn({{"dziennik", 12}, {"lancuch", QStringLiteral("krotszy")}}));
    addLightAndDark(scene, "wlasne", openOn({{"dziennik", 12}, {"rola", QStringLiteral("moderator")}}));
    registry.add(std::move(scene));

    // In the console window, whose header says why a check has no verdict.
    Scene window{QStringLiteral("console-dziennik-okno"), QUrl{QStringLiteral("qrc:/screens/ConsoleWindow.qml")}, {}};
    addLightAndDark(window, "caly", whole);
    addLightAndDark(window, "niesprawdzony", refused);
    registry.add(std::move(window));
}

} // namespace plivok::screens
