/*
 * Fills one scene, menu, with named states for the screenshots and hands it to the registry. Each
 * state pairs a name with a map of settings in the keys that MenuSample documents. The plain
 * states are listed in one block, and the later ones are appended in order. Two helpers lay a
 * state's own settings over a base map shared by its group, so an entry spells out only what
 * differs from that base.
 */
#include "tools/screens/MenuSample.h"
#include "tools/screens/SceneRegistry.h"

namespace plivok::screens {

void addMenuScenes(SceneRegistry& registry)
{
    // QML can create a MenuSample only once its type is registered, so this comes before the scene
    // is handed to the registry.
    MenuSample::registerType();
    // The QVariantMap parameter lets callers write a bare brace list of key and value pairs. Both
    // arguments are taken by value and moved on into the SceneState.
    const auto state = [](QString name, QVariantMap model) { return SceneState{std::move(name), std::move(model)}; };
    Scene menu{QStringLiteral("menu"), QUrl{QStringLiteral("qrc:/screens/Menu.qml")}, {}};
    // This assignment replaces the whole list, so everything appended with push_back has to come
    // after it. A key that a state leaves out is simply absent from its map. Names with bold tags
    // in them tell the two ways of drawing text apart: a label that reads rich text shows a bold
    // x, one that shows plain text keeps the tags visible.
    menu.states = {
        state(QStringLiteral("first-run"), {{QStringLiteral("canSend"), false}}),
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
        state(QStringLiteral("more-shipments"),
              {{QStringLiteral("items"), 3}, {QStringLiteral("more"), true}, {QStringLiteral("shipments"), true}}),
        state(
            QStringLiteral("more-offline"),
            {{QStringLiteral("received"), true}, {QStringLiteral("more"), true}, {QStringLiteral("receiving"), false}}),
    };
    // The request to a phone hanging over the main screen in each of its phases, two caught on their
    // way out, and a long name; then the submenu that asks one phone or several.
    const auto tagState = [&](QString name, QString phase, const QVariantMap& more) {
        // The base for a request state: three items, the given phase and an elapsed value of 90. A
        // state passing an empty map, such as tag-waiting, gets exactly this.
        QVariantMap model{
            {QStringLiteral("items"), 3}, {QStringLiteral("tag"), phase}, {QStringLiteral("tagElapsed"), 90}};
        // Inserting a map replaces the values of keys already present, so the state's own settings
        // win: tag-sending ends with tagElapsed 0, not 90. Inserting the other way round would let
        // the base overrule them.
        model.insert(more);
        menu.states.push_back(state(std::move(name), std::move(model)));
    };
    // Packs four numbers into the nested map stored under tagPose. All four are doubles, so a
    // swapped pair still compiles: pose(60, 4, 0.6, 0) means y 60, angle 4, opacity 0.6, string 0.
    const auto pose = [](double y, double angle, double opacity, double string) {
        return QVariantMap{{QStringLiteral("y"), y},
                           {QStringLiteral("angle"), angle},
                           {QStringLiteral("opacity"), opacity},
                           {QStringLiteral("string"), string}};
    };
    tagState(QStringLiteral("tag-sending"), QStringLiteral("sending"), {{QStringLiteral("tagElapsed"), 0}});
    tagState(QStringLiteral("tag-waiting"), QStringLiteral("waiting"), {});
    tagState(QStringLiteral("tag-answered"), QStringLiteral("answered"), {});
    tagState(QStringLiteral("tag-answered-rising"), QStringLiteral("answered"),
             {{QStringLiteral("tagPose"), pose(-30, 0, 1, 7)}});
    tagState(QStringLiteral("tag-refused"), QStringLiteral("declined"), {});
    // The state's name and its phase are separate strings and need not match: tag-refused has the
    // phase declined, this one falling, and tag-expired gone.
    tagState(QStringLiteral("tag-refused-falling"), QStringLiteral("falling"),
             {{QStringLiteral("tagPose"), pose(60, 4, 0.6, 0)}});
    tagState(QStringLiteral("tag-failed"), QStringLiteral("failed"), {{QStringLiteral("tagWant"), u"video"_qs}});
    tagState(QStringLiteral("tag-expired"), QStringLiteral("gone"), {{QStringLiteral("tagElapsed"), 300}});
    // Still in the waiting phase, with tagElapsed 15 short of the 300 that tag-expired uses.
    tagState(QStringLiteral("tag-expiring"), QStringLiteral("waiting"),
             {{QStringLiteral("tagElapsed"), 285}, {QStringLiteral("tagWant"), u"file"_qs}});
    tagState(QStringLiteral("tag-long-name"), QStringLiteral("waiting"),
             {{QStringLiteral("tagWant"), u"text"_qs},
              {QStringLiteral("tagPhone"), u"iPhone Aleksandry Wiśniewskiej-Konopnickiej <b>x</b>"_qs}});
    tagState(QStringLiteral("tag-with-incoming"), QStringLiteral("waiting"), {{QStringLiteral("incoming"), 2}});
    // Pushed directly because tagState would put a tag key into the map. Without one the settings
    // equal those of items-3, and only the name differs.
    menu.states.push_back(state(QStringLiteral("tag-gone"), {{QStringLiteral("items"), 3}}));
    menu.states.push_back(
        state(QStringLiteral("more-phone"), {{QStringLiteral("items"), 3},
                                             {QStringLiteral("more"), true},
                                             {QStringLiteral("phones"), QStringList{u"iPhone Ani"_qs}}}));
    // Differs from more-phone by the submenu key alone; more stays true beside it.
    menu.states.push_back(
        state(QStringLiteral("submenu-one"), {{QStringLiteral("items"), 3},
                                              {QStringLiteral("more"), true},
                                              {QStringLiteral("submenu"), true},
                                              {QStringLiteral("phones"), QStringList{u"iPhone Ani"_qs}}}));
    menu.states.push_back(state(QStringLiteral("submenu-two"),
                                {{QStringLiteral("items"), 3},
                                 {QStringLiteral("more"), true},
                                 {QStringLiteral("submenu"), true},
                                 {QStringLiteral("phones"), QStringList{u"iPhone Ani"_qs, u"iPad <b>x</b>"_qs}}}));
    // The sessions' tab: empty with no tool, one or both installed; a session in every state, a long
    // one, the count of those that work, and a row's context menu.
    const QStringList everyState{u"working"_qs, u"ready"_qs, u"inApp"_qs, u"failed"_qs};
    // Works as tagState does, over a base with received set and the sessions tab chosen. The base
    // has no sessions or tools key, so a state given nothing more has neither rows nor tools in
    // its map.
    const auto sessionsState = [&](QString name, const QVariantMap& more) {
        QVariantMap model{{QStringLiteral("received"), true}, {QStringLiteral("tab"), u"sessions"_qs}};
        model.insert(more);
        menu.states.push_back(state(std::move(name), std::move(model)));
    };
    sessionsState(QStringLiteral("sessions-empty"), {});
    sessionsState(QStringLiteral("sessions-empty-codex"), {{QStringLiteral("tools"), QStringList{u"codex"_qs}}});
    sessionsState(QStringLiteral("sessions-empty-both"),
                  {{QStringLiteral("tools"), QStringList{u"claude"_qs, u"codex"_qs}}});
    sessionsState(QStringLiteral("sessions"), {{QStringLiteral("sessions"), everyState}});
    sessionsState(
        QStringLiteral("sessions-long"),
        {{QStringLiteral("sessions"), QStringList{u"long"_qs, u"working"_qs}}, {QStringLiteral("incoming"), 1}});
    sessionsState(QStringLiteral("sessions-menu"), {{QStringLiteral("sessions"), everyState},
                                                    {QStringLiteral("sessionMenu"), u"Przepisz ekran ustawień"_qs}});
    // This text carries tags, %@ and %1. QString::arg replaces %1 in the string it is called on,
    // so the text survives only where it is used as plain data and not as a pattern.
    sessionsState(QStringLiteral("sessions-menu-failed"),
                  {{QStringLiteral("sessions"), everyState}, {QStringLiteral("sessionMenu"), u"<b>x</b> %@ %1"_qs}});
    // The row of what arrives, at counts that take each Polish plural form.
    for (const int count : {1, 2, 5, 22})
        menu.states.push_back(state(QStringLiteral("incoming-%1").arg(count),
                                    {{QStringLiteral("items"), 3}, {QStringLiteral("incoming"), count}}));
    // The scene is moved out here, while tagState and sessionsState still refer to the local menu,
    // so states have to be added before this line.
    registry.add(std::move(menu));
}

} // namespace plivok::screens
