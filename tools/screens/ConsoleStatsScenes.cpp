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

    // The traffic screen for a month and an hour; the machine screen for a day, a week with day labels, and
    // a host that reports nearly nothing with its relay down.
    Scene traffic{QStringLiteral("console-traffic"), QUrl{QStringLiteral("qrc:/screens/ConsoleStats.qml")}, {}};
    addInBothSchemes(traffic, QStringLiteral("month"), modelOf({{"ekran", text("ruch")}}));
    addInBothSchemes(traffic, QStringLiteral("hour"), modelOf({{"ekran", text("ruch")}, {"okres", text("1h")}}));
    registry.add(std::move(traffic));

    Scene machine{QStringLiteral("console-machine"), QUrl{QStringLiteral("qrc:/screens/ConsoleStats.qml")}, {}};
    addInBothSchemes(machine, QStringLiteral("day"), modelOf({{"ekran", text("maszyna")}}));
    addInBothSchemes(machine, QStringLiteral("week"), modelOf({{"ekran", text("maszyna")}, {"okres", text("7d")}}));
    addInBothSchemes(machine, QStringLiteral("relay-down"), modelOf({{"ekran", text("maszyna")}, {"relayDown", true}}));
    registry.add(std::move(machine));

    // The team screen: its owner alone with the door open.
    Scene team{QStringLiteral("console-team"), QUrl{QStringLiteral("qrc:/screens/ConsoleStats.qml")}, {}};
    addInBothSchemes(team, QStringLiteral("owner"), modelOf({{"ekran", text("zespol")}}));
    registry.add(std::move(team));
}

} // namespace plivok::screens
