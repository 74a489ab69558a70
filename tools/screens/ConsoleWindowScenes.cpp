#include "tools/screens/ConsoleSample.h"
#include "tools/screens/SceneRegistry.h"

namespace plivok::screens {

namespace {

/// Each state twice, on light and on dark paper.
void addInBothSchemes(Scene& scene, const QString& name, QVariantMap model)
{
    for (const bool dark : {false, true}) {
        model.insert(QStringLiteral("dark"), dark);
        scene.states.push_back({name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")), model});
    }
}

QVariantMap rights(std::initializer_list<const char*> screens)
{
    QVariantMap map;
    for (const auto* screen : screens)
        map.insert(QString::fromLatin1(screen), QStringLiteral("tak"));
    return map;
}

} // namespace

void addConsoleWindowScenes(SceneRegistry& registry)
{
    ConsoleSample::registerType();
    const auto text = [](const char* value) { return QString::fromUtf8(value); };

    // The whole window: the lock view, the panel on a statistics screen with the period drum and on a
    // screen without it, with commands waiting, and with the card and a proposed server over it.
    Scene window{QStringLiteral("console-window"), QUrl{QStringLiteral("qrc:/screens/ConsoleWindow.qml")}, {}};
    addInBothSchemes(window, QStringLiteral("locked"),
                     modelOf({{"stan", text("zamkniety")}, {"powod", text("Zamknięty ręcznie.")}}));
    addInBothSchemes(window, QStringLiteral("open"), modelOf({{"stan", text("otwarty")}}));
    addInBothSchemes(window, QStringLiteral("log-waiting"),
                     modelOf({{"ekran", text("dziennik")}, {"czeka", 3}, {"okres", text("7d")}}));
    addInBothSchemes(window, QStringLiteral("card-and-server"), modelOf({{"karta", true}, {"propozycja", true}}));
    registry.add(std::move(window));

    // The sidebar and the header alone, for several sets of rights and badges.
    Scene panel{QStringLiteral("console-panel"), QUrl{QStringLiteral("qrc:/screens/ConsolePanel.qml")}, {}};
    addInBothSchemes(panel, QStringLiteral("owner"), modelOf({{"ekran", text("zgloszenia")}}));
    addInBothSchemes(panel, QStringLiteral("moderator-waiting"),
                     modelOf({{"rola", text("moderator")}, {"czeka", 1}, {"ekran", text("ruch")}}));
    addInBothSchemes(panel, QStringLiteral("observer-relay-down"),
                     modelOf({{"rola", text("obserwator")}, {"relayDown", true}, {"ekran", text("maszyna")}}));
    addInBothSchemes(panel, QStringLiteral("first-group-hidden"),
                     modelOf({{"prawa", rights({"konta", "nazwy", "zgloszenia", "dziennik"})},
                              {"ekran", text("nazwy")},
                              {"czeka", 12},
                              {"imie", text("Aleksandra Wiśniewska-Konopnicka <b>x</b>")}}));
    addInBothSchemes(panel, QStringLiteral("no-rights"), modelOf({{"prawa", QVariantMap{}}}));
    registry.add(std::move(panel));

    // The card under the tray icon: closed, opening, open with the relay's pulse, and with the relay down.
    Scene card{QStringLiteral("console-popover"), QUrl{QStringLiteral("qrc:/screens/ConsolePopover.qml")}, {}};
    addInBothSchemes(card, QStringLiteral("closed"), modelOf({{"stan", text("zamkniety")}}));
    addInBothSchemes(card, QStringLiteral("opening"), modelOf({{"stan", text("otwiera")}}));
    addInBothSchemes(card, QStringLiteral("open"), modelOf({{"stan", text("otwarty")}}));
    addInBothSchemes(card, QStringLiteral("open-relay-down"),
                     modelOf({{"stan", text("otwarty")}, {"relayDown", true}}));
    registry.add(std::move(card));
}

} // namespace plivok::screens
