/*
 * Registers the send screen and the pocket as two scenes, each a QML file with a list of named
 * models. The send models use the keys that SendSample reads, so a new key here has an effect
 * there only once SampleSource looks it up.
 */
#include "tools/screens/SceneRegistry.h"
#include "tools/screens/SendSample.h"

namespace plivok::screens {

void addSendScenes(SceneRegistry& registry)
{
    SendSample::registerType();
    const auto state = [](QString name, QVariantMap model) { return SceneState{std::move(name), std::move(model)}; };
    const QStringList own{u"iPhone Ani"_qs, u"iPad w kuchni"_qs};
    const QStringList people{u"Zofia Wąsowicz-Przybylska"_qs};
    const QStringList agents{u"Agent w pracowni"_qs};
    // The order matters: a shipment's place in the list picks its sample file, so "sending",
    // second here, shows the video. "onTheWay" goes to the first person rather than to an own
    // device.
    const QStringList phases{u"encrypting"_qs, u"sending"_qs, u"onTheWay"_qs,
                             u"received"_qs,   u"failed"_qs,  u"failed-why"_qs};
    Scene send{QStringLiteral("send"), QUrl{QStringLiteral("qrc:/screens/Send.qml")}, {}};
    // A key left out means its default: "nobody" has no targets at all, "saving" and "packing"
    // have no draft, and canSend is true except in "no-account". In "disabled" the iPad's "(x)"
    // makes a card without an address, and the mark is not shown.
    send.states = {
        state(QStringLiteral("one"),
              modelOf({{"draft", u"one"_qs}, {"own", own}, {"people", people}, {"agents", agents}})),
        state(QStringLiteral("several"), modelOf({{"draft", u"two"_qs}, {"own", own}})),
        state(QStringLiteral("ten"), modelOf({{"draft", u"ten"_qs}, {"own", own}})),
        state(QStringLiteral("link"), modelOf({{"draft", u"link"_qs}, {"own", own}})),
        state(QStringLiteral("text"), modelOf({{"draft", u"text"_qs}, {"own", own}})),
        state(QStringLiteral("saving"), modelOf({{"preparing", true}, {"own", own}})),
        state(QStringLiteral("packing"),
              modelOf({{"preparing", true}, {"packing", true}, {"progress", 0.42}, {"own", own}})),
        state(QStringLiteral("no-account"), modelOf({{"draft", u"one"_qs}, {"canSend", false}, {"own", own}})),
        state(QStringLiteral("nobody"), modelOf({{"draft", u"one"_qs}})),
        state(QStringLiteral("disabled"),
              modelOf({{"draft", u"one"_qs}, {"own", QStringList{u"iPhone Ani"_qs, u"iPad w kuchni (x)"_qs}}})),
        state(QStringLiteral("notice"), modelOf({{"notice", true}, {"shipments", QStringList{u"received"_qs}}})),
        state(QStringLiteral("shipments"), modelOf({{"own", own}, {"people", people}, {"shipments", phases}})),
        state(
            QStringLiteral("draft-and-shipments"),
            modelOf({{"draft", u"one"_qs}, {"own", own}, {"shipments", QStringList{u"sending"_qs, u"failed-why"_qs}}})),
    };
    registry.add(std::move(send));

    Scene pocket{QStringLiteral("pocket"), QUrl{QStringLiteral("qrc:/screens/Pocket.qml")}, {}};
    // The unlit model is empty and does not set lit to false, so the QML has to take a missing
    // value as unlit.
    pocket.states = {state(QStringLiteral("unlit"), {}), state(QStringLiteral("lit"), modelOf({{"lit", true}}))};
    registry.add(std::move(pocket));
}

} // namespace plivok::screens
