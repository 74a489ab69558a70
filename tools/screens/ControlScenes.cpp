/*
 * Registers two galleries, one of controls and one of paper, whose states differ only in the few
 * values given to their QML pages.
 */
#include "tools/screens/SceneRegistry.h"

namespace plivok::screens {

void addControlScenes(SceneRegistry& registry)
{
    Scene gallery{QStringLiteral("controls"), QUrl{QStringLiteral("qrc:/screens/Controls.qml")}, {}};
    // Counts that take each Polish plural form, and English's two.
    for (const int count : {1, 2, 5, 22})
        gallery.states.push_back({QStringLiteral("menu-%1").arg(count), {{QStringLiteral("count"), count}}});
    gallery.states.push_back(
        {QStringLiteral("armed"), {{QStringLiteral("count"), 3}, {QStringLiteral("armed"), true}}});
    // The gallery is moved into the registry here, so its states have to be pushed before this.
    registry.add(std::move(gallery));

    // The number in each deck's name repeats its value of under.
    registry.add({QStringLiteral("paper"),
                  QUrl{QStringLiteral("qrc:/screens/PaperGallery.qml")},
                  {{QStringLiteral("deck-0"), {{QStringLiteral("under"), 0}}},
                   {QStringLiteral("deck-2"), {{QStringLiteral("under"), 2}}},
                   {QStringLiteral("deck-5"), {{QStringLiteral("under"), 5}}}}});
}

} // namespace plivok::screens
