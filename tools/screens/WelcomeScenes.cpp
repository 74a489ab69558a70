/*
 * Registers the welcome window's screenshot scene: one QML file, WelcomeCards.qml, and a list of
 * named states that differ only in the model handed to it. Nothing is drawn here; the screenshot
 * program walks the registry later and loads the QML file anew for each state, language and scale.
 */
#include "app/welcome/WelcomeWindow.h"
#include "tools/screens/SceneRegistry.h"

namespace plivok::screens {

void addWelcomeScenes(SceneRegistry& registry)
{
    // The registry is filled before the first scene is rendered, so whatever this call registers
    // with QML is in place by the time WelcomeCards.qml is loaded.
    WelcomeWindow::registerQml();
    // Shared by the pair and pair-site states, while pair-nocode leaves the link out and so draws
    // the card without one.
    const QString link = QStringLiteral("vesmarick://pair?v=1&id=8F3A2C1D&k=q0bY7vW2nT9mXc4LrE1sUa6HdJ3gKp8Z");
    // A state's name goes into its picture's file name: home at scale 2 is saved as welcome-home-,
    // then the language, then @2x.png. Two states of the same name would overwrite each other's
    // pictures.
    registry.add(
        {QStringLiteral("welcome"),
         QUrl{QStringLiteral("qrc:/screens/WelcomeCards.qml")},
         {
             {QStringLiteral("hello-install"), modelOf({{"card", "hello"}, {"under", 3}})},
             {QStringLiteral("hello-update"), modelOf({{"card", "hello"}, {"replaces", "2.1"}})},
             {QStringLiteral("hello-downgrade"),
              modelOf({{"card", "hello"}, {"replaces", "2.4.1"}, {"downgrade", true}})},
             {QStringLiteral("hello-working"), modelOf({{"card", "hello"}, {"mode", "working"}})},
             {QStringLiteral("hello-failed"),
              modelOf({{"card", "hello"},
                       {"mode", "failed"},
                       {"message", "Instalacja się nie udała (%@). Spróbuj jeszcze raz."},
                       {"messageArg", "<b>x</b>"}})},
             {QStringLiteral("home"), modelOf({{"card", "home"}, {"under", 3}})},
             {QStringLiteral("permissions"), modelOf({{"card", "permissions"}, {"under", 2}})},
             {QStringLiteral("permissions-asking"),
              modelOf({{"card", "permissions"}, {"under", 2}, {"network", "asking"}, {"downloads", "asking"}})},
             {QStringLiteral("permissions-answered"),
              modelOf({{"card", "permissions"}, {"under", 2}, {"network", "granted"}, {"downloads", "denied"}})},
             {QStringLiteral("pair"), modelOf({{"card", "pair"}, {"under", 1}, {"link", link}})},
             {QStringLiteral("pair-site"),
              modelOf({{"card", "pair"}, {"under", 1}, {"link", link}, {"site", "plivok.example"}, {"copied", true}})},
             {QStringLiteral("pair-nocode"), modelOf({{"card", "pair"}, {"under", 1}})},
             {QStringLiteral("flick"), modelOf({{"card", "flick"}, {"phone", "<b>x</b> iPhone Ani"}})},
             {
                 QStringLiteral("paste-photo"),
                 modelOf({{"card", "flick"}, {"arrived", true}, {"kind", "photo"}, {"file", "/sample/photo.jpg"}}),
             },
             {
                 QStringLiteral("paste-file"),
                 modelOf({{"card", "flick"},
                          {"arrived", true},
                          {"kind", "file"},
                          {"file", "/sample/umowa.pdf"},
                          {"outside", true}}),
             },
             {QStringLiteral("paste-text"), modelOf({{"card", "flick"}, {"arrived", true}, {"kind", "text"}})},
         }});
}

} // namespace plivok::screens
