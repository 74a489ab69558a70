#include "tools/screens/ConsoleSample.h"
#include "tools/screens/SceneRegistry.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace plivok::screens {

namespace {

void addInBothSchemes(Scene& scene, const QString& name, QVariantMap model)
{
    for (const bool dark : {false, true}) {
        model.insert(QStringLiteral("dark"), dark);
        scene.states.push_back({name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")), model});
    }
}

/// Members laid over a sample answer, written as JSON.
QVariantMap record(const char* json)
{
    return QJsonDocument::fromJson(json).object().toVariantMap();
}

} // namespace

void addConsoleStatsScenes(SceneRegistry& registry)
{
    ConsoleSample::registerType();
    const auto text = [](const char* value) { return QString::fromUtf8(value); };

    // The live screen over the sample server: with a container and two shadows, a day with a gap, a year
    // without shadows, a relay that is down with nothing in flight, and the spinner before any record.
    Scene live{QStringLiteral("console-live"), QUrl{QStringLiteral("qrc:/screens/ConsoleStats.qml")}, {}};
    addInBothSchemes(live, QStringLiteral("hour"), modelOf({{"ekran", text("teraz")}, {"okres", text("1h")}}));
    addInBothSchemes(live, QStringLiteral("day-gap"), modelOf({{"ekran", text("teraz")}, {"okres", text("24h")}}));
    addInBothSchemes(live, QStringLiteral("year"), modelOf({{"ekran", text("teraz")}, {"okres", text("12m")}}));
    addInBothSchemes(live, QStringLiteral("relay-down-empty"),
                     modelOf({{"ekran", text("teraz")}, {"relayDown", true}}));
    addInBothSchemes(live, QStringLiteral("waiting"), modelOf({{"ekran", text("teraz")}, {"stan", text("zamkniety")}}));
    // Object storage switched off, with every limit at or past its alarm; then no container at all, with
    // parcels on the table and nothing in the events.
    addInBothSchemes(live, QStringLiteral("storage-off"),
                     modelOf({{"ekran", text("teraz")}, {"rekordy", QVariantMap{{text("teraz"), record(R"({"miejsce": {
                                   "kontener": {"wlaczony": false, "przegladarka": false, "usuwanie": 0,
                                                "kopie": 0, "wykorzystane": 250000000000},
                                   "paczki": 60000000000, "dysk_wolny": 24000000000,
                                   "obcy": 12000000000}})")}}}}));
    addInBothSchemes(live, QStringLiteral("no-container"),
                     modelOf({{"ekran", text("teraz")},
                              {"rekordy", QVariantMap{{text("teraz"), record(R"({"miejsce": {"kontener": null},
                                   "na_biezaco": []})")}}}}));
    registry.add(std::move(live));

    // The traffic screen for a month and an hour; the machine screen for a day, a week with day labels, and
    // a host that reports nearly nothing with its relay down.
    Scene traffic{QStringLiteral("console-traffic"), QUrl{QStringLiteral("qrc:/screens/ConsoleStats.qml")}, {}};
    addInBothSchemes(traffic, QStringLiteral("month"), modelOf({{"ekran", text("ruch")}}));
    addInBothSchemes(traffic, QStringLiteral("hour"), modelOf({{"ekran", text("ruch")}, {"okres", text("1h")}}));
    // A server that has carried nothing yet, and a week whose series break where the host was down.
    addInBothSchemes(traffic, QStringLiteral("empty"),
                     modelOf({{"ekran", text("ruch")}, {"rekordy", QVariantMap{{text("ruch"), text("ruch-pusty")}}}}));
    addInBothSchemes(traffic, QStringLiteral("week-gap"),
                     modelOf({{"ekran", text("ruch")}, {"okres", text("7d")}, {"przerwa", 24}}));
    registry.add(std::move(traffic));

    Scene machine{QStringLiteral("console-machine"), QUrl{QStringLiteral("qrc:/screens/ConsoleStats.qml")}, {}};
    addInBothSchemes(machine, QStringLiteral("day"), modelOf({{"ekran", text("maszyna")}}));
    addInBothSchemes(machine, QStringLiteral("week"), modelOf({{"ekran", text("maszyna")}, {"okres", text("7d")}}));
    addInBothSchemes(machine, QStringLiteral("relay-down"), modelOf({{"ekran", text("maszyna")}, {"relayDown", true}}));
    // The certificate six days from expiry on a loaded host whose charts break where it was down; then
    // expired, with the disk's reserve raised to where the free space comes near it; then a host with no
    // routes and no systemd.
    addInBothSchemes(machine, QStringLiteral("cert-near-gap"),
                     modelOf({{"ekran", text("maszyna")},
                              {"certyfikat", 6.5},
                              {"przerwa", 30},
                              {"rekordy", QVariantMap{{text("maszyna"), record(R"({"biezace": {"cpu": 91.4}})")}}}}));
    addInBothSchemes(
        machine, QStringLiteral("cert-expired-disk-low"),
        modelOf({{"ekran", text("maszyna")},
                 {"certyfikat", -3.2},
                 {"rekordy", QVariantMap{{text("teraz"), record(R"({"miejsce": {"min_wolne": 240000000000}})")}}}}));
    addInBothSchemes(machine, QStringLiteral("no-routes-no-systemd"),
                     modelOf({{"ekran", text("maszyna")},
                              {"rekordy", QVariantMap{{text("maszyna"), record(R"({"drogi": [], "uslugi": []})")}}}}));
    registry.add(std::move(machine));

    // The team screen: its owner alone with the door open.
    Scene team{QStringLiteral("console-team"), QUrl{QStringLiteral("qrc:/screens/ConsoleStats.qml")}, {}};
    addInBothSchemes(team, QStringLiteral("owner"), modelOf({{"ekran", text("zespol")}}));
    // The whole sample team with the doors open and a key pasted into the form, standard Base64 with its
    // padding; then with the doors closed and a text that is no key.
    const QVariantMap pasted{
        {text("klucz"),
         text("BC1xFkK3JrBEAWJ8qfusMvXIUw+xkDzE2wIlhxeSGkiBofzkNjhU/4iM/0uOeHXWAMJoI5BBKoz3mzfQsRFIsPo=")},
        {text("imie"), text("Ewa Nowak")},
        {text("urzadzenie"), text("Laptop Ewy")},
        {text("rola"), text("obserwator")}};
    addInBothSchemes(team, QStringLiteral("team-open-key"),
                     modelOf({{"ekran", text("zespol")}, {"zespol", true}, {"forma", pasted}}));
    addInBothSchemes(team, QStringLiteral("team-closed-bad-key"),
                     modelOf({{"ekran", text("zespol")},
                              {"zespol", true},
                              {"drzwi", true},
                              {"forma", QVariantMap{{text("klucz"), text("BAECAwQFBgcICQ oLDA0ODxAR")}}}}));
    registry.add(std::move(team));
}

} // namespace plivok::screens
