#include "tools/screens/ConsoleSample.h"
#include "tools/screens/SceneRegistry.h"

namespace plivok::screens {

void addConsoleModerationScenes(SceneRegistry& registry)
{
    ConsoleSample::registerType();
    const auto text = [](const char* value) { return QString::fromUtf8(value); };
    Scene scene{QStringLiteral("console-moderation"), QUrl{QStringLiteral("qrc:/screens/ConsoleModeration.qml")}, {}};
    const auto add = [&](const char* name, QVariantMap model) {
        for (const bool dark : {false, true}) {
            model.insert(QStringLiteral("dark"), dark);
            scene.states.push_back({text(name) + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")), model});
        }
    };
    // Accounts: nothing asked yet, a reason too short to ask, an account with its devices, parcels and
    // history, its device menu open, one without devices, and one that the server does not know.
    add("accounts-empty", modelOf({{"ekran", text("konta")}}));
    add("accounts-short-reason", modelOf({{"ekran", text("konta")}, {"q", text("anna.nowak")}, {"powod", text("ab")}}));
    add("accounts-found", modelOf({
                              {"ekran", text("konta")},
                              {"q", text("anna.nowak")},
                              {"powod", text("zgłoszenie Z-24817")},
                          }));
    add("accounts-device-menu", modelOf({
                                    {"ekran", text("konta")},
                                    {"q", text("anna.nowak")},
                                    {"powod", text("zgłoszenie Z-24817")},
                                    {"menu", true},
                                }));
    add("accounts-no-devices",
        modelOf({{"ekran", text("konta")}, {"q", text("stare.konto")}, {"powod", text("zgłoszenie Z-3")}}));
    add("accounts-not-found",
        modelOf({{"ekran", text("konta")}, {"q", text("nikt.taki")}, {"powod", text("zgłoszenie Z-1")}}));
    // Reports: the open list at its first group (an @name with its card), a sender already blocked, and
    // the closed list with a group decided by the server's words and one closed without a word.
    add("reports-open", modelOf({{"ekran", text("zgloszenia")}}));
    add("reports-blocked-sender", modelOf({{"ekran", text("zgloszenia")}, {"grupa", text("g_24833")}}));
    add("reports-code-parcel", modelOf({{"ekran", text("zgloszenia")}, {"grupa", text("g_24840")}}));
    add("reports-closed", modelOf({{"ekran", text("zgloszenia")}, {"lista", text("zamkniete")}}));
    add("reports-closed-other",
        modelOf({{"ekran", text("zgloszenia")}, {"lista", text("zamkniete")}, {"grupa", text("g_24688")}}));
    // @names: each of the four lists, a card with a look-alike and one without, and an empty list.
    add("names-similar-card", modelOf({{"ekran", text("nazwy")}, {"nazwa", text("anna.nowak")}}));
    add("names-new", modelOf({{"ekran", text("nazwy")}, {"lista", text("nowe")}}));
    add("names-new-card",
        modelOf({{"ekran", text("nazwy")}, {"lista", text("nowe")}, {"nazwa", text("tomek.zielinski")}}));
    add("names-reported-card",
        modelOf({{"ekran", text("nazwy")}, {"lista", text("zgloszone")}, {"nazwa", text("anna.nowak")}}));
    add("names-reserved", modelOf({{"ekran", text("nazwy")}, {"lista", text("zastrzezone")}}));
    add("names-empty", modelOf({{"ekran", text("nazwy")}, {"lista", text("puste")}}));
    registry.add(std::move(scene));
}

} // namespace plivok::screens
