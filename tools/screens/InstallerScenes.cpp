/*
 * Registers the installer page as one scene, whose states pair a mode with optional members such
 * as the version replaced or the failure's text.
 */
#include "tools/screens/SceneRegistry.h"

namespace plivok::screens {

void addInstallerScenes(SceneRegistry& registry)
{
    // Only for plain ASCII: fromLatin1 would turn each byte of a Polish letter into a character of
    // its own, so the failure texts go through fromUtf8.
    const auto key = [](const char* name) { return QString::fromLatin1(name); };
    registry.add(
        {key("installer"),
         QUrl{key("qrc:/screens/Installer.qml")},
         {{key("fresh"), {{key("mode"), key("ready")}}},
          {key("update"), {{key("mode"), key("ready")}, {key("replaces"), key("2.1")}}},
          {key("downgrade"), {{key("mode"), key("ready")}, {key("replaces"), key("2.1")}, {key("downgrade"), true}}},
          {key("working"), {{key("mode"), key("working")}}},
          {key("busy"),
           {{key("mode"), key("failed")},
            {key("failure"),
             QString::fromUtf8("Działający Plivok nie chce się zamknąć. Zakończ go i\u00a0spróbuj jeszcze raz.")}}},
          {key("no-start"),
           {{key("mode"), key("failed")},
            {key("replaces"), key("2.1")},
            {key("failure"),
             QString::fromUtf8("Plivok jest już w\u00a0Aplikacjach, ale nie chce się uruchomić. Otwórz go stamtąd.")}}},
          {key("flying"), {{key("mode"), key("working")}, {key("visible"), false}}}}});
}

} // namespace plivok::screens
