#include "tools/screens/MenuSample.h"
#include "tools/screens/SceneRegistry.h"

namespace plivok::screens {

void addMenuScenes(SceneRegistry& registry)
{
    MenuSample::registerType();
    const auto state = [](QString name, QVariantMap model) { return SceneState{std::move(name), std::move(model)}; };
    Scene menu{QStringLiteral("menu"), QUrl{QStringLiteral("qrc:/screens/Menu.qml")}, {}};
    menu.states = {
        state(QStringLiteral("first-run"), {}),
        state(QStringLiteral("empty"), {{QStringLiteral("received"), true}}),
        state(QStringLiteral("items-3"), {{QStringLiteral("items"), 3}}),
        state(QStringLiteral("items-60"), {{QStringLiteral("items"), 60}}),
        state(QStringLiteral("markup-name"), {{QStringLiteral("items"), 5}, {QStringLiteral("name"), u"<b>x</b>"_qs}}),
        state(QStringLiteral("error"), {{QStringLiteral("items"), 3}, {QStringLiteral("failure"), true}}),
        state(QStringLiteral("devices"),
              {{QStringLiteral("screen"), u"devices"_qs},
               {QStringLiteral("devices"), QStringList{u"iPhone Ani"_qs, u"iPad <b>x</b>"_qs}},
               {QStringLiteral("agents"), QStringList{u"Agent w pracowni"_qs, u"laptop <b>x</b>"_qs}}}),
        state(QStringLiteral("agent-armed"), {{QStringLiteral("screen"), u"devices"_qs},
                                              {QStringLiteral("agents"), QStringList{u"Agent w pracowni"_qs}},
                                              {QStringLiteral("armed"), u"Agent w pracowni"_qs}}),
        state(QStringLiteral("pairing"),
              {{QStringLiteral("screen"), u"devices"_qs}, {QStringLiteral("pending"), true}}),
        state(QStringLiteral("more"), {{QStringLiteral("items"), 3}, {QStringLiteral("more"), true}}),
        state(
            QStringLiteral("more-offline"),
            {{QStringLiteral("received"), true}, {QStringLiteral("more"), true}, {QStringLiteral("receiving"), false}}),
    };
    // The row of what arrives, at counts that take each Polish plural form.
    for (const int count : {1, 2, 5, 22})
        menu.states.push_back(state(QStringLiteral("incoming-%1").arg(count),
                                    {{QStringLiteral("items"), 3}, {QStringLiteral("incoming"), count}}));
    registry.add(std::move(menu));
}

} // namespace plivok::screens
