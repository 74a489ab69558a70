#include "tools/screens/ConsoleSample.h"
#include "tools/screens/SceneRegistry.h"

namespace plivok::screens {

void addConsoleCodeReportScenes(SceneRegistry& registry)
{
    ConsoleSample::registerType();
    const auto text = [](const char* value) { return QString::fromUtf8(value); };
    Scene scene{QStringLiteral("console-code-reports"), QUrl{QStringLiteral("qrc:/screens/ConsoleModeration.qml")}, {}};
    const auto add = [&](const char* name, QVariantMap model) {
        for (const bool dark : {false, true}) {
            model.insert(QStringLiteral("dark"), dark);
            scene.states.push_back({text(name) + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")), model});
        }
    };
    // The evidence of a code parcel for an owner, and the same evidence for a moderator, who may not touch
    // it; a report about a child; a closed report with an open appeal and two signed reporters; one closed
    // with a single signed reporter; and a disk at the reserve kept for reports about children.
    add("evidence", modelOf({{"ekran", text("zgloszenia")}, {"grupa", text("g_24840")}}));
    add("moderator", modelOf({{"ekran", text("zgloszenia")}, {"rola", text("moderator")}, {"grupa", text("g_24840")}}));
    add("child", modelOf({{"ekran", text("zgloszenia")}, {"grupa", text("g_24844")}}));
    add("appeal", modelOf({{"ekran", text("zgloszenia")}, {"lista", text("zamkniete")}, {"grupa", text("g_24801")}}));
    add("closed", modelOf({{"ekran", text("zgloszenia")}, {"lista", text("zamkniete")}, {"grupa", text("g_24650")}}));
    add("reserve", modelOf({{"ekran", text("zgloszenia")}, {"lista", text("rezerwa")}}));
    registry.add(std::move(scene));
}

} // namespace plivok::screens
