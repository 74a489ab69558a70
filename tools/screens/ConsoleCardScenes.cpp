/*
 * Registers the scenes for the console's command card, its waiting list and its form pieces. The
 * sample types are registered with QML first, and each scene gets its states before it is moved
 * into the registry.
 */
#include "tools/screens/ConsoleCardSample.h"
#include "tools/screens/ConsoleSample.h"
#include "tools/screens/SceneRegistry.h"

namespace plivok::screens {

void addConsoleCardScenes(SceneRegistry& registry)
{
    ConsoleSample::registerType();
    ConsoleCardSample::registerType();
    const auto both = [](Scene& scene, const QString& name, const QVariantMap& model) {
        // Each pass works on its own copy of the model, so "receipt" gives receipt-light and
        // receipt-dark.
        for (const bool dark : {false, true}) {
            auto shown = model;
            shown.insert(QStringLiteral("dark"), dark);
            scene.states.push_back({name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")), shown});
        }
    };

    Scene card{QStringLiteral("console-card"), QUrl{QStringLiteral("qrc:/screens/ConsoleCard.qml")}, {}};
    for (const auto* face : {"receipt", "removal", "toolong", "block", "wykonane", "czeka", "przekazane", "odrzucone"})
        both(card, QString::fromLatin1(face), modelOf({{"face", QString::fromLatin1(face)}}));
    registry.add(std::move(card));

    Scene sheet{QStringLiteral("console-waiting"), QUrl{QStringLiteral("qrc:/screens/ConsoleWaiting.qml")}, {}};
    both(sheet, QStringLiteral("three"), modelOf({{"czeka", 3}}));
    // ConsoleSample garbles the last "nieczytelne" of the waiting commands: with 2 and 1, the
    // first still reads and the second does not.
    both(sheet, QStringLiteral("unreadable"), modelOf({{"czeka", 2}, {"nieczytelne", 1}}));
    both(sheet, QStringLiteral("empty"), modelOf({{"czeka", 0}}));
    registry.add(std::move(sheet));

    Scene forms{QStringLiteral("console-forms"), QUrl{QStringLiteral("qrc:/screens/ConsoleForms.qml")}, {}};
    both(forms, QStringLiteral("pieces"), {});
    registry.add(std::move(forms));
}

} // namespace plivok::screens
