/*
 * Lists the states of the people scene and adds it to the registry. Each state is a name and a map
 * built by modelOf; SampleSource in PeopleSample.cpp turns most of these keys into people, nearby
 * strangers and a find result.
 */
#include "tools/screens/PeopleSample.h"
#include "tools/screens/SceneRegistry.h"

namespace plivok::screens {

void addPeopleScenes(SceneRegistry& registry)
{
    PeopleSample::registerType();
    const auto state = [](QString name, QVariantMap model) { return SceneState{std::move(name), std::move(model)}; };
    // Each entry is a kind that personOf() turns into one person, in this order; "added" has no
    // branch there and gives Jan.
    const QStringList list{u"asking"_qs, u"waiting"_qs, u"added"_qs, u"lookalike"_qs, u"notSame"_qs, u"changed"_qs};
    Scene people{QStringLiteral("people"), QUrl{QStringLiteral("qrc:/screens/People.qml")}, {}};
    // Keys left out fall back to the sample's defaults: preparing sets only invite to false, so
    // canSend stays true. The value of open repeats a name that personOf() gives to a listed kind,
    // Jan for added, Ewa for checked and Kasia for changed, so renaming a person there means
    // changing it here too. SampleSource does not read open, arm or armCircle.
    people.states = {
        state(QStringLiteral("no-account"), modelOf({{"canSend", false}, {"invite", false}})),
        state(QStringLiteral("preparing"), modelOf({{"invite", false}})),
        state(QStringLiteral("invite-problem"),
              modelOf({{"invite", false}, {"problem", u"Nie udało się przygotować wizytówki."_qs}})),
        state(QStringLiteral("empty"), modelOf({})),
        state(QStringLiteral("list"), modelOf({{"handle", u"ania"_qs}, {"ownName", u"Ania"_qs}, {"people", list}})),
        state(QStringLiteral("list-markup"),
              modelOf({{"people", QStringList{u"markup"_qs, u"checked"_qs}}, {"nearby", QStringList{u"markup"_qs}}})),
        state(QStringLiteral("message"),
              modelOf({{"message", u"W schowku nie ma wizytówki Plivoka."_qs}, {"people", QStringList{u"added"_qs}}})),
        state(QStringLiteral("find-no-name"), modelOf({})),
        state(QStringLiteral("find-searching"), modelOf({{"handle", u"ania"_qs}, {"find", u"searching"_qs}})),
        state(QStringLiteral("find-message"), modelOf({{"handle", u"ania"_qs}, {"find", u"message"_qs}})),
        state(QStringLiteral("find-changed"), modelOf({{"handle", u"ania"_qs}, {"find", u"changed"_qs}})),
        state(QStringLiteral("nearby"),
              modelOf({{"handle", u"ania"_qs},
                       {"nearby", QStringList{u"stranger"_qs, u"waiting"_qs, u"asking"_qs, u"added"_qs, u"lookalike"_qs,
                                              u"notSamePerson"_qs}}})),
        state(QStringLiteral("nearby-asking"), modelOf({{"handle", u"ania"_qs},
                                                        {"nearby", QStringList{u"lookalike"_qs, u"stranger"_qs}},
                                                        {"armCircle", true}})),
        state(QStringLiteral("number"),
              modelOf({{"people", QStringList{u"added"_qs, u"checked"_qs}}, {"open", u"Jan"_qs}})),
        state(QStringLiteral("number-checked"), modelOf({{"people", QStringList{u"checked"_qs}}, {"open", u"Ewa"_qs}})),
        state(QStringLiteral("number-changed"),
              modelOf({{"people", QStringList{u"changed"_qs}}, {"open", u"Kasia"_qs}})),
        state(QStringLiteral("armed"), modelOf({{"people", QStringList{u"waiting"_qs, u"added"_qs}}, {"arm", true}})),
    };
    // Moves the scene out, so states must be complete by this point.
    registry.add(std::move(people));
}

} // namespace plivok::screens
