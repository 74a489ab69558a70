#include "tools/screens/ConsoleSample.h"
#include "tools/screens/PromptSample.h"
#include "tools/screens/SceneRegistry.h"

#include <utility>

namespace plivok::screens {

namespace {

// Each state light and dark.
void addBoth(Scene& scene, const QString& name, const QVariantMap& model)
{
    // The name gets a matching suffix, so "closed" becomes closed-light and closed-dark.
    for (const bool dark : {false, true}) {
        auto shown = model;
        shown.insert(QStringLiteral("dark"), dark);
        scene.states.push_back({name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")), shown});
    }
}

} // namespace

void addConsoleLockScenes(SceneRegistry& registry)
{
    ConsoleSample::registerType();
    PromptSample::registerType();

    Scene lock{QStringLiteral("console-lock"), QUrl{QStringLiteral("qrc:/screens/ConsoleLock.qml")}, {}};
    addBoth(lock, QStringLiteral("no-key"), modelOf({{"stan", QStringLiteral("bezKlucza")}}));
    // "robi" holds back signatures and starts making a key, so the console stays at that step
    // while the picture is taken.
    addBoth(lock, QStringLiteral("making"), modelOf({{"stan", QStringLiteral("bezKlucza")}, {"robi", true}}));
    addBoth(lock, QStringLiteral("no-server"), modelOf({{"stan", QStringLiteral("bezSerwera")}}));
    addBoth(lock, QStringLiteral("no-server-copied"),
            modelOf({{"stan", QStringLiteral("bezSerwera")}, {"kopiuj", true}, {"link", QStringLiteral("vesmarick")}}));
    addBoth(lock, QStringLiteral("no-server-bad-link"),
            modelOf({{"stan", QStringLiteral("bezSerwera")},
                     {"link", QStringLiteral("https://example.com/?u=x")},
                     {"polacz", true}}));
    addBoth(lock, QStringLiteral("closed"), modelOf({{"stan", QStringLiteral("zamkniety")}}));
    // ConsoleSample looks this reason up among the program's texts to show it in the picture's
    // language, so it has to keep the program's own wording.
    addBoth(lock, QStringLiteral("closed-reason"),
            modelOf({{"stan", QStringLiteral("zamkniety")},
                     {"powod", QStringLiteral("Zamknął się sam po 5 minutach bez ruchu.")}}));
    // Signatures are held here too, which keeps the login waiting at its prompt.
    addBoth(lock, QStringLiteral("opening"), modelOf({{"stan", QStringLiteral("otwiera")}}));
    // Without "kluczBlad" the key is simply unreadable. The failures below must match KluczBlad's
    // case names: a match clears the unreadable option and sets that failure instead, while an
    // unknown name would give this same plain picture.
    addBoth(lock, QStringLiteral("key-unreadable"), modelOf({{"stan", QStringLiteral("kluczNieczytelny")}}));
    // A key whose chip is away or refuses it, and one that will not come back.
    for (const auto& [name, failure] :
         {std::pair{"key-chip-away", "brakSecureEnclave"}, std::pair{"key-chip-refuses", "uszkodzony"},
          std::pair{"key-gone", "niePasuje"}})
        addBoth(lock, QString::fromLatin1(name),
                modelOf({{"stan", QStringLiteral("kluczNieczytelny")}, {"kluczBlad", QString::fromLatin1(failure)}}));
    // As "stan" is not "bezKlucza", "robi" runs replaceKey() here rather than makeKey().
    addBoth(lock, QStringLiteral("key-gone-making"),
            modelOf({{"stan", QStringLiteral("kluczNieczytelny")},
                     {"kluczBlad", QStringLiteral("niePasuje")},
                     {"robi", true}}));
    // The chip was cleared while the program ran: the login finds the key voided.
    addBoth(lock, QStringLiteral("key-voided"), modelOf({{"stan", QStringLiteral("uniewazniony")}}));
    // The login's PIN refused as wrong, and under the chip's lockout: a new key is offered in the key's place.
    addBoth(lock, QStringLiteral("wrong-pin"), modelOf({{"stan", QStringLiteral("zlySekret")}}));
    // This and "zlySekret" are also matched by case name; a misspelt one would match no branch,
    // and the login would never be tried.
    addBoth(lock, QStringLiteral("locked-out"), modelOf({{"stan", QStringLiteral("zablokowany")}}));
    registry.add(std::move(lock));

    Scene confirm{QStringLiteral("console-connect"), QUrl{QStringLiteral("qrc:/screens/ConsoleConnect.qml")}, {}};
    // "bezSerwera" starts the console without a server, so the proposed one is its first.
    addBoth(confirm, QStringLiteral("first"), modelOf({{"stan", QStringLiteral("bezSerwera")}, {"propozycja", true}}));
    // Any other "stan" starts with a server, which the proposal would replace.
    addBoth(confirm, QStringLiteral("replacing"),
            modelOf({{"stan", QStringLiteral("zamkniety")}, {"propozycja", true}}));
    registry.add(std::move(confirm));

    Scene prompt{QStringLiteral("console-prompt"), QUrl{QStringLiteral("qrc:/screens/ConsolePrompt.qml")}, {}};
    // The kind doubles as the state's name.
    for (const char* kind :
         {"pin", "newPin", "passphrase", "newPassphrase", "newPassphraseChipRefused", "newPassphraseChipSilent"})
        addBoth(prompt, QString::fromLatin1(kind), modelOf({{"rodzaj", QString::fromLatin1(kind)}}));
    addBoth(prompt, QStringLiteral("newPin-differ"), modelOf({{"rodzaj", QStringLiteral("newPin")}, {"rozne", true}}));
    registry.add(std::move(prompt));
}

} // namespace plivok::screens
