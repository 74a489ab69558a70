#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <initializer_list>
#include <utility>
#include <vector>

namespace plivok::screens {

/// One state of a scene: its name in the file names, and the data its QML reads as `model`.
struct SceneState {
    QString name;
    QVariantMap model;
};

/// A state's model from names and values, the names written as plain C strings.
inline QVariantMap modelOf(std::initializer_list<std::pair<const char*, QVariant>> values)
{
    QVariantMap map;
    for (const auto& [name, value] : values)
        map.insert(QString::fromLatin1(name), value);
    return map;
}

/// A QML file whose root item has `property var model`, drawn once for each of its states.
struct Scene {
    QString name;
    QUrl qml;
    std::vector<SceneState> states;
};

/// The scenes that the screenshot renderer draws. Each screen adds its own through a function of the
/// form `void addXScenes(SceneRegistry&)`, called from main.
class SceneRegistry {
public:
    void add(Scene scene) { scenes_.push_back(std::move(scene)); }
    [[nodiscard]] const std::vector<Scene>& scenes() const { return scenes_; }

private:
    std::vector<Scene> scenes_;
};

/// The shared controls, every one in the states that matter.
void addControlScenes(SceneRegistry& registry);
/// The first-run cards in each of their states.
void addWelcomeScenes(SceneRegistry& registry);
/// The menu popover on each of its screens and in its states.
void addMenuScenes(SceneRegistry& registry);
/// The installer's window: first install, update, downgrade, working, its failures and the flight.
void addInstallerScenes(SceneRegistry& registry);
/// The tray icon in its looks and the arrival panel with every kind of notice.
void addStatusBarScenes(SceneRegistry& registry);
/// The send screen in its states, and the landing field under the icon.
void addSendScenes(SceneRegistry& registry);
/// The people screen: without an account, empty, its list, the search, the people nearby, the number.
void addPeopleScenes(SceneRegistry& registry);
/// The console's look kit: its controls, gauges and parcel cards, charts and statistics widgets, light and dark.
void addConsoleScenes(SceneRegistry& registry);
/// The console window over a real model: locked, open with several sets of rights, with a card, a
/// proposed server and commands waiting; the status-bar card closed and open.
void addConsoleWindowScenes(SceneRegistry& registry);
/// The console's statistics and team screens over a real model, in the states their records take.
void addConsoleStatsScenes(SceneRegistry& registry);
/// The console's lock view in its three faces, the confirmation of a proposed server and the key's
/// prompt in its four kinds, light and dark.
void addConsoleLockScenes(SceneRegistry& registry);
/// The command card's form and its results, the sheet of commands waiting for a second key, and the
/// moderation screens' form pieces with the six-word grid.
void addConsoleCardScenes(SceneRegistry& registry);
/// The audit-log screen over a real model: every verdict of the chain, a filter, an empty and a long log,
/// and an operator who sees only their own entries.
void addConsoleDziennikScenes(SceneRegistry& registry);
/// The console's accounts and reports screens over a real model, in the states their operators meet.
void addConsoleModerationScenes(SceneRegistry& registry);
/// The abuse guards screen over a real model: every state of its headline, each set of rights, and its
/// block-address form and threshold editor open.
void addConsoleNaduzyciaScenes(SceneRegistry& registry);
/// The code-parcel report card in each of its states, over the reports screen.
void addConsoleCodeReportScenes(SceneRegistry& registry);

} // namespace plivok::screens
