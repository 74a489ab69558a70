#include "tools/screens/ConsoleSample.h"
#include "tools/screens/SceneRegistry.h"

namespace plivok::screens {

namespace {

void addInBothSchemes(Scene& scene, const QString& name, QVariantMap model)
{
    for (const bool dark : {false, true}) {
        model.insert(QStringLiteral("dark"), dark);
        scene.states.push_back({name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")), model});
    }
}

} // namespace

void addConsoleStatsScenes(SceneRegistry& registry)
{
    ConsoleSample::registerType();
    const auto text = [](const char* value) { return QString::fromUtf8(value); };

    // The live screen over the sample server: with a container and two shadows, a day with a gap, a year
    // without shadows, a relay that is down with nothing in flight, and the spinner before any record.
    Scene live{QStringLiteral("console-live"), QUrl{QStringLiteral("qrc:/screens/ConsoleStats.qml")}, {}};
    addInBothSchemes(live, QStringLiteral("hour"), modelOf({{"ekran", text("teraz")}, {"okres", text("1h")}}));
    addInBothSchemes(live, QStringLiteral("day-gap"), modelOf({{"ekran", text("teraz")}, {"okres", text("24h")}}));
    addInBothSchemes(live, QStringLiteral("year"), modelOf({{"ekran", text("teraz")}, {"okres", text("12m")}}));
    addInBothSchemes(live, QStringLiteral("relay-down-empty"),
                     modelOf({{"ekran", text("teraz")}, {"relayDown", true}}));
    addInBothSchemes(live, QStringLiteral("waiting"), modelOf({{"ekran", text("teraz")}, {"stan", text("zamkniety")}}));
    registry.add(std::move(live));
}

} // namespace plivok::screens
