/*
 * Loads the animated QML controls in an offscreen scene and checks where they end up and how they
 * get there. The tests set properties from C++, as bindings would, then either read the result at
 * once, let the event loop run, or wait for an end state. Pager heights are followed through the
 * resize callback of a MenuWindow, and thumbnail requests through a recording preview source.
 */
#include "app/ui/MenuWindow.h"
#include "app/ui/PreviewSource.h"
#include "tests/app/ui/QmlScene.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

using test::QmlScene;

// Two pages of unlike height, so a switch shows both in the pager's height and in what it tells
// the window.
const QString pagerScene = QStringLiteral(R"(
    ScreenPager {
        objectName: "pager"
        first: Item { implicitHeight: 300 }
        second: Item { implicitHeight: 500 }
    })");

TEST(ScreenPager, JumpsStraightToTheEndUntilTheWindowHasSettled)
{
    QmlScene scene;
    MenuWindow window;
    std::vector<double> heights;
    window.setResize([&](double height) { heights.push_back(height); });
    auto* pager = scene.load(pagerScene);
    ASSERT_TRUE(pager);
    pager->setProperty("window", QVariant::fromValue(&window));
    // Drops whatever was told while the window was attached, so that the list holds just the
    // effect of `deeper`.
    heights.clear();
    pager->setProperty("deeper", true);
    scene.settle(100);
    // Exactly one entry: a running animation would have told heights between 300 and 500 as well.
    EXPECT_EQ(heights, std::vector<double>{500});
    EXPECT_EQ(pager->height(), 500);
    EXPECT_EQ(pager->property("offsets").toMap().value("row").toDouble(), -320);
}

TEST(ScreenPager, TellsTheWindowEveryHeightOfTheSpring)
{
    QmlScene scene;
    MenuWindow window;
    // Settled before the page changes; this is what turns the jump of the previous test into a
    // spring.
    window.setSettled(true);
    std::vector<double> heights;
    window.setResize([&](double height) { heights.push_back(height); });
    auto* pager = scene.load(pagerScene);
    ASSERT_TRUE(pager);
    pager->setProperty("window", QVariant::fromValue(&window));
    heights.clear();
    pager->setProperty("deeper", true);
    ASSERT_TRUE(test::waitFor([&] { return !heights.empty() && heights.back() == 500; }, std::chrono::seconds{5}));
    // A jump would tell a single height, so several of them show that the change was animated.
    EXPECT_GT(heights.size(), 3u);
    for (const double height : heights) {
        EXPECT_GE(height, 300);
        EXPECT_LE(height, 500); // the menu's spring never overshoots
    }
}

TEST(ScreenPager, KeepsTheFirstHeightUntilTheDeeperPageIsMeasured)
{
    QmlScene scene;
    auto* pager = scene.load(QStringLiteral(R"(
        ScreenPager {
            first: Item { implicitHeight: 300 }
            second: Item { objectName: "late"; implicitHeight: 0 }
        })"));
    ASSERT_TRUE(pager);
    // The deeper page still has height 0, which counts as not measured; following it would
    // collapse the pager.
    pager->setProperty("deeper", true);
    scene.settle();
    EXPECT_EQ(pager->height(), 300);
    QmlScene::find(pager, QStringLiteral("late"))->setImplicitHeight(420);
    scene.settle();
    EXPECT_EQ(pager->height(), 420);
}

// The height depends on the key, 80 for "b" and 40 otherwise, so the implicit height tells which
// content the control is measuring.
const QString crossfadeScene = QStringLiteral(R"(
    Crossfade {
        width: 300
        content: Component { Item { property var key; implicitHeight: key === "b" ? 80 : 40 } }
    })");

TEST(Crossfade, SwitchesTheFirstContentInAtOnceAndFadesLaterChanges)
{
    QmlScene scene;
    auto* fade = scene.load(crossfadeScene);
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->implicitHeight(), 0);
    fade->setProperty("key", QStringLiteral("a"));
    // Read with no event loop in between: the content must exist as soon as the key is set.
    auto* first = fade->property("newest").value<QQuickItem*>();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->opacity(), 1);
    EXPECT_EQ(fade->implicitHeight(), 40);

    fade->setProperty("key", QStringLiteral("b"));
    auto* second = fade->property("newest").value<QQuickItem*>();
    EXPECT_LT(second->opacity(), 1);
    EXPECT_EQ(fade->implicitHeight(), 80) << "the newest content's size from the first frame";
    ASSERT_TRUE(test::waitFor([&] { return second->opacity() == 1; }, std::chrono::seconds{5}));
}

TEST(Crossfade, MadeWithAKeyFadesFromItsFirstChange)
{
    QmlScene scene;
    // Puts the key into the QML text, so "a" is there from creation and "b" is already a change,
    // which has to fade. Setting "a" after loading would make it the first content, shown at once.
    auto* fade = scene.load(
        QString(crossfadeScene).replace(QStringLiteral("width: 300"), QStringLiteral("width: 300; key: \"a\"")));
    ASSERT_TRUE(fade);
    fade->setProperty("key", QStringLiteral("b"));
    EXPECT_LT(fade->property("newest").value<QQuickItem*>()->opacity(), 1);
    // A null key removes the content: there is no newest item and the height returns to 0.
    fade->setProperty("key", QVariant::fromValue(nullptr));
    EXPECT_EQ(fade->property("newest").value<QQuickItem*>(), nullptr);
    EXPECT_EQ(fade->implicitHeight(), 0);
}

/// Draws every file as a plain square at once.
class InstantPreviews final : public PreviewSource {
public:
    // Never suspends, so the picture is ready by the time the caller awaits it. The path is noted
    // first, which lets a test count the requests.
    Task<std::optional<QImage>> preview(std::filesystem::path file, int pixels) override
    {
        asked.push_back(file);
        QImage image{pixels, pixels, QImage::Format_RGB32};
        image.fill(Qt::darkCyan);
        co_return image;
    }
    std::vector<std::filesystem::path> asked;
};

TEST(Thumbnail, ShowsThePictureOfTheFileItShowsNow)
{
    auto previews = std::make_shared<InstantPreviews>();
    QmlScene scene{{.previews = previews}};
    auto* tile = scene.load(QStringLiteral("Thumbnail { side: 60; kind: \"photo\"; file: \"/photos/a.jpg\" }"));
    ASSERT_TRUE(tile);
    ASSERT_EQ(previews->asked.size(), 1u);
    EXPECT_EQ(previews->asked[0], "/photos/a.jpg");
    // The kind changes before the file. In the other order the tile would still be a photo when
    // the text file arrives, and could ask for its picture.
    tile->setProperty("kind", QStringLiteral("text"));
    tile->setProperty("file", QStringLiteral("/notes/b.txt"));
    scene.settle();
    EXPECT_EQ(previews->asked.size(), 1u) << "a text never asks for a picture";
}

} // namespace
} // namespace plivok
