/*
 * Registers the tray icon in five looks and the arrival panel with its notices. The types that the
 * QML needs are registered first, then each scene is filled and handed over. The arrival models
 * are read by StatusSample, which picks the notice from "notice" and the rest from keys that
 * matter to that notice. Most states are written out, and the parcel counts are added by a loop.
 */
#include "app/statusbar/StatusBarQml.h"
#include "tools/screens/SceneRegistry.h"
#include "tools/screens/StatusSample.h"

namespace plivok::screens {

void addStatusBarScenes(SceneRegistry& registry)
{
    StatusBarQml::registerTypes();
    StatusSample::registerType();
    // TrayIconPicture takes a fraction into account only for "receiving", so no other look gives
    // one. "idle" has no branch of its own there and ends in the default state, as an unknown word
    // would.
    registry.add({QStringLiteral("tray-icon"),
                  QUrl{QStringLiteral("qrc:/screens/TrayIcon.qml")},
                  {
                      {QStringLiteral("idle"), modelOf({{"look", "idle"}})},
                      {QStringLiteral("active"), modelOf({{"look", "active"}})},
                      {QStringLiteral("receiving"), modelOf({{"look", "receiving"}, {"fraction", 0.42}})},
                      {QStringLiteral("offer"), modelOf({{"look", "offer"}})},
                      {QStringLiteral("over"), modelOf({{"look", "over"}})},
                  }});

    // Long enough to fill the panel's text, and shared by two session states so that they differ
    // only in the agent and the attached picture.
    const QString prompt = QStringLiteral("Popraw testy koszyka, żeby przechodziły też bez sieci, i dopisz jeden "
                                          "na pusty koszyk");
    Scene arrival{QStringLiteral("arrival"), QUrl{QStringLiteral("qrc:/screens/Arrival.qml")}, {}};
    // A model without "notice" is a plain arrival. "listed" is a number of clipboard entries, and
    // the first of them has the arrival's own id, so 1 is enough to mark it as being on the
    // clipboard. "outside" puts the file in a folder other than the downloads one, and "toward" 1
    // moves the panel's place to its other end. The texts with tags, "%@" and "%1" show whether
    // such characters come out as written. "secondsLeft" counts only beside "fraction", which is
    // why "receiving-time" gives both.
    arrival.states = {
        {QStringLiteral("photo"), modelOf({{"kind", "photo"}, {"listed", 1}})},
        {QStringLiteral("photo-copied"), modelOf({{"kind", "photo"}, {"copied", true}})},
        {QStringLiteral("video-left"), modelOf({{"kind", "video"}, {"name", "spacer.mp4"}, {"toward", 1}})},
        {QStringLiteral("file"), modelOf({{"kind", "file"}, {"name", "raport.final.pdf"}})},
        {QStringLiteral("file-outside"), modelOf({{"kind", "file"}, {"name", "umowa.pdf"}, {"outside", true}})},
        {QStringLiteral("markup-name"), modelOf({{"kind", "file"}, {"name", "<b>x</b>"}})},
        {QStringLiteral("long-name"),
         modelOf({{"kind", "photo"},
                  {"name", "Wakacje nad morzem, Sopot, molo o zachodzie słońca, ostatni dzień.jpg"},
                  {"listed", 1}})},
        {QStringLiteral("text"),
         modelOf({{"kind", "text"},
                  {"text", "Lista zakupów: mleko, chleb, jajka, pomidory, ogórki, ser, masło, coś słodkiego na "
                           "wieczór i kawa"},
                  {"listed", 1}})},
        {QStringLiteral("text-markup"), modelOf({{"kind", "text"}, {"text", "<b>x</b>"}})},
        {QStringLiteral("session"), modelOf({{"notice", "session"}, {"text", prompt}})},
        {QStringLiteral("session-codex"),
         modelOf({{"notice", "session"}, {"text", prompt}, {"agent", "codex"}, {"picture", true}})},
        {QStringLiteral("session-markup-folder"),
         modelOf({{"notice", "session"}, {"text", "<b>x</b>\n%@ %1"}, {"folder", "/home/ola/src/<i>projekt %@"}})},
        {QStringLiteral("session-failed"),
         modelOf({{"notice", "sessionFailed"}, {"text", "Folderu <b>x</b> nie ma na liście projektów."}})},
        {QStringLiteral("parcel-stuck"), modelOf({{"notice", "parcelStuck"}})},
        {QStringLiteral("parcel-damaged"), modelOf({{"notice", "parcelDamaged"}})},
        {QStringLiteral("no-space"), modelOf({{"notice", "noSpace"}, {"kind", "video"}})},
        {QStringLiteral("receiving"), modelOf({{"notice", "receiving"}, {"fraction", 0.42}})},
        {QStringLiteral("receiving-time"), modelOf({{"notice", "receiving"}, {"fraction", 0.7}, {"secondsLeft", 75}})},
        // A sender's long name takes the status line past the words' limit.
        {QStringLiteral("parcel-long-sender"), modelOf({{"notice", "parcel"},
                                                        {"kind", "file"},
                                                        {"name", "raport.bin"},
                                                        {"count", 2},
                                                        {"listed", 2},
                                                        {"sender", "Aleksandra Wiśniewska"}})},
        {QStringLiteral("parcel-markup-sender"),
         modelOf({{"notice", "parcel"}, {"kind", "photo"}, {"count", 3}, {"sender", "<b>x</b>"}})},
    };
    // The counted words at counts that take each Polish form: on the clipboard, and landed.
    for (const int count : {1, 2, 5, 22}) {
        // Each turn adds a pair, for example "parcel-5" and "parcel-5-landed", eight states in
        // all. Polish has one form for 1, another for 2, a third for 5, and 22 goes back to the
        // form of 2. With listed equal to count, the whole parcel is on the clipboard.
        arrival.states.push_back(
            {QStringLiteral("parcel-%1").arg(count),
             modelOf(
                 {{"notice", "parcel"}, {"kind", "photo"}, {"count", count}, {"listed", count}, {"sender", "Ania"}})});
        // Without "listed" the clipboard list is empty and the parcel's own flag is false, which
        // gives the landed wording.
        arrival.states.push_back({QStringLiteral("parcel-%1-landed").arg(count), modelOf({{"notice", "parcel"},
                                                                                          {"kind", "file"},
                                                                                          {"name", "umowa.pdf"},
                                                                                          {"count", count},
                                                                                          {"sender", "Ania"}})});
    }
    // Comes after the loop, since the scene is moved away here and states added later would not
    // reach the registry.
    registry.add(std::move(arrival));
}

} // namespace plivok::screens
