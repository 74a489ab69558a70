#include "app/statusbar/StatusBarQml.h"
#include "tools/screens/SceneRegistry.h"
#include "tools/screens/StatusSample.h"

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

void addStatusBarScenes(SceneRegistry& registry)
{
    StatusBarQml::registerTypes();
    StatusSample::registerType();
    registry.add({QStringLiteral("tray-icon"),
                  QUrl{QStringLiteral("qrc:/screens/TrayIcon.qml")},
                  {
                      {QStringLiteral("idle"), state({{"look", "idle"}})},
                      {QStringLiteral("active"), state({{"look", "active"}})},
                      {QStringLiteral("receiving"), state({{"look", "receiving"}, {"fraction", 0.42}})},
                      {QStringLiteral("offer"), state({{"look", "offer"}})},
                      {QStringLiteral("over"), state({{"look", "over"}})},
                  }});

    const QString prompt = QStringLiteral("Popraw testy koszyka, żeby przechodziły też bez sieci, i dopisz jeden "
                                          "na pusty koszyk");
    Scene arrival{QStringLiteral("arrival"), QUrl{QStringLiteral("qrc:/screens/Arrival.qml")}, {}};
    arrival.states = {
        {QStringLiteral("photo"), state({{"kind", "photo"}, {"listed", 1}})},
        {QStringLiteral("photo-copied"), state({{"kind", "photo"}, {"copied", true}})},
        {QStringLiteral("video-left"), state({{"kind", "video"}, {"name", "spacer.mp4"}, {"toward", 1}})},
        {QStringLiteral("file"), state({{"kind", "file"}, {"name", "raport.final.pdf"}})},
        {QStringLiteral("file-outside"), state({{"kind", "file"}, {"name", "umowa.pdf"}, {"outside", true}})},
        {QStringLiteral("markup-name"), state({{"kind", "file"}, {"name", "<b>x</b>"}})},
        {QStringLiteral("long-name"),
         state({{"kind", "photo"},
                {"name", "Wakacje nad morzem, Sopot, molo o zachodzie słońca, ostatni dzień.jpg"},
                {"listed", 1}})},
        {QStringLiteral("text"),
         state({{"kind", "text"},
                {"text", "Lista zakupów: mleko, chleb, jajka, pomidory, ogórki, ser, masło, coś słodkiego na "
                         "wieczór i kawa"},
                {"listed", 1}})},
        {QStringLiteral("text-markup"), state({{"kind", "text"}, {"text", "<b>x</b>"}})},
        {QStringLiteral("session"), state({{"notice", "session"}, {"text", prompt}})},
        {QStringLiteral("session-codex"),
         state({{"notice", "session"}, {"text", prompt}, {"agent", "codex"}, {"picture", true}})},
        {QStringLiteral("session-failed"),
         state({{"notice", "sessionFailed"}, {"text", "Folderu <b>x</b> nie ma na liście projektów."}})},
        {QStringLiteral("parcel-stuck"),
         state({{"notice", "parcelStuck"}, {"text", "Paczka od Ani jeszcze nie doszła"}})},
        {QStringLiteral("parcel-damaged"), state({{"notice", "parcelDamaged"}})},
        {QStringLiteral("no-space"), state({{"notice", "noSpace"}, {"kind", "video"}})},
        {QStringLiteral("receiving"), state({{"notice", "receiving"}, {"fraction", 0.42}})},
        {QStringLiteral("receiving-time"), state({{"notice", "receiving"}, {"fraction", 0.7}, {"secondsLeft", 75}})},
        {QStringLiteral("parcel-markup-sender"),
         state({{"notice", "parcel"}, {"kind", "photo"}, {"count", 3}, {"sender", "<b>x</b>"}})},
    };
    // The counted words at counts that take each Polish form: on the clipboard, and landed.
    for (const int count : {1, 2, 5, 22}) {
        arrival.states.push_back(
            {QStringLiteral("parcel-%1").arg(count),
             state(
                 {{"notice", "parcel"}, {"kind", "photo"}, {"count", count}, {"listed", count}, {"sender", "Ania"}})});
        arrival.states.push_back({QStringLiteral("parcel-%1-landed").arg(count), state({{"notice", "parcel"},
                                                                                        {"kind", "file"},
                                                                                        {"name", "umowa.pdf"},
                                                                                        {"count", count},
                                                                                        {"sender", "Ania"}})});
    }
    registry.add(std::move(arrival));
}

} // namespace plivok::screens
