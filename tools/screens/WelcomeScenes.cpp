#include "app/welcome/WelcomeWindow.h"
#include "tools/screens/SceneRegistry.h"

namespace plivok::screens {

namespace {

QVariantMap state(std::initializer_list<std::pair<const char*, QVariant>> values)
{
    QVariantMap map;
    for (const auto& [name, value] : values)
        map.insert(QString::fromLatin1(name), value);
    return map;
}

} // namespace

void addWelcomeScenes(SceneRegistry& registry)
{
    WelcomeWindow::registerQml();
    const QString link = QStringLiteral("vesmarick://pair?v=1&id=8F3A2C1D&k=q0bY7vW2nT9mXc4LrE1sUa6HdJ3gKp8Z");
    registry.add(
        {QStringLiteral("welcome"),
         QUrl{QStringLiteral("qrc:/screens/WelcomeCards.qml")},
         {
             {QStringLiteral("hello-install"), state({{"card", "hello"}, {"under", 3}})},
             {QStringLiteral("hello-update"), state({{"card", "hello"}, {"replaces", "2.1"}})},
             {QStringLiteral("hello-downgrade"),
              state({{"card", "hello"}, {"replaces", "2.4.1"}, {"downgrade", true}})},
             {QStringLiteral("hello-working"), state({{"card", "hello"}, {"mode", "working"}})},
             {QStringLiteral("hello-failed"),
              state({{"card", "hello"}, {"mode", "failed"}, {"message", "<b>x</b>: brak miejsca na dysku"}})},
             {QStringLiteral("home"), state({{"card", "home"}, {"under", 3}})},
             {QStringLiteral("permissions"), state({{"card", "permissions"}, {"under", 2}})},
             {QStringLiteral("permissions-asking"),
              state({{"card", "permissions"}, {"under", 2}, {"network", "asking"}, {"downloads", "asking"}})},
             {QStringLiteral("permissions-answered"),
              state({{"card", "permissions"}, {"under", 2}, {"network", "granted"}, {"downloads", "denied"}})},
             {QStringLiteral("pair"), state({{"card", "pair"}, {"under", 1}, {"link", link}})},
             {QStringLiteral("pair-site"),
              state({{"card", "pair"}, {"under", 1}, {"link", link}, {"site", "plivok.example"}, {"copied", true}})},
             {QStringLiteral("pair-nocode"), state({{"card", "pair"}, {"under", 1}})},
             {QStringLiteral("flick"), state({{"card", "flick"}, {"phone", "<b>x</b> iPhone Ani"}})},
             {
                 QStringLiteral("paste-photo"),
                 state({{"card", "flick"}, {"arrived", true}, {"kind", "photo"}, {"file", "/sample/photo.jpg"}}),
             },
             {
                 QStringLiteral("paste-file"),
                 state({{"card", "flick"},
                        {"arrived", true},
                        {"kind", "file"},
                        {"file", "/sample/umowa.pdf"},
                        {"outside", true}}),
             },
             {QStringLiteral("paste-text"), state({{"card", "flick"}, {"arrived", true}, {"kind", "text"}})},
         }});
}

} // namespace plivok::screens
