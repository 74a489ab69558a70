#include "tools/screens/ConsoleSample.h"
#include "tools/screens/SceneRegistry.h"

namespace plivok::screens {

void addConsoleNaduzyciaScenes(SceneRegistry& registry)
{
    ConsoleSample::registerType();
    const auto text = [](const char* value) { return QString::fromUtf8(value); };
    Scene scene{QStringLiteral("console-abuse"), QUrl{QStringLiteral("qrc:/screens/ConsoleNaduzycia.qml")}, {}};
    const auto add = [&](const char* name, QVariantMap model) {
        model.insert(QStringLiteral("ekran"), text("naduzycia"));
        for (const bool dark : {false, true}) {
            model.insert(QStringLiteral("dark"), dark);
            scene.states.push_back({text(name) + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")), model});
        }
    };
    // The headline in each of its states: blocks by the guards and by hand, by the guards alone (an empty
    // list of manual blocks and a gauge in alarm), by hand alone with codes on hold, nobody, and a relay
    // that does not answer (no list of manual blocks at all); the spinner before any record.
    add("guards-and-hand", {});
    add("guards-only", modelOf({{"probka", text("limity")}}));
    add("by-hand-codes-held", modelOf({{"probka", text("recznie")}}));
    add("nobody", modelOf({{"probka", text("nikt")}}));
    add("relay-down", modelOf({{"relayDown", true}}));
    add("waiting", modelOf({{"stan", text("zamkniety")}}));
    // Rights: a moderator acts but edits no threshold; an observer only sees, and may still unblock.
    add("moderator", modelOf({{"rola", text("moderator")}}));
    add("observer", modelOf({{"rola", text("obserwator")}}));
    // The block-address form and a threshold's editor, open.
    add("block-form", modelOf({{"otworz", text("blokada")}}));
    add("threshold-editor", modelOf({{"otworz", text("code_fail_limit")}}));
    add("threshold-editor-last", modelOf({{"otworz", text("challenge_ip_limit")}}));
    registry.add(std::move(scene));
}

} // namespace plivok::screens
