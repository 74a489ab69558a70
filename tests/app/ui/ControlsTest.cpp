/*
 * Loads the shared QML controls into a test scene and checks what they show and how they react:
 * plain text, symbols, plurals, progress, opacity, height and animation. A small piece of QML is
 * loaded as a string, then its root's properties are read or changed from C++. One test reads the
 * module's QML sources from the resources instead, to hold a rule that no single scene could
 * prove.
 */
#include "app/ui/Look.h"
#include "app/ui/SymbolImage.h"
#include "app/ui/Tiles.h"
#include "base/Language.h"
#include "tests/app/ui/QmlScene.h"

#include <QDir>
#include <QEasingCurve>
#include <QFile>
#include <QFontMetricsF>
#include <QQmlProperty>
#include <QRegularExpression>
#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

namespace plivok {
namespace {

using test::QmlScene;

// Walks both trees, since an item can be shown inside one object and owned by another. Texts are
// known by class name, which also takes in types derived from it.
void eachText(QObject* root, const std::function<void(QObject*)>& visit)
{
    if (root->inherits("QQuickText"))
        visit(root);
    for (auto* child : root->children())
        eachText(child, visit);
    // Visual children owned by this same object were already visited above; without the parent
    // check they would be counted twice.
    if (auto* item = qobject_cast<QQuickItem*>(root))
        for (auto* child : item->childItems())
            if (child->parent() != root)
                eachText(child, visit);
}

TEST(Controls, ShowMarkupFromOutsideAsItIs)
{
    QmlScene scene;
    auto* root = scene.load(QStringLiteral(R"(
        Column {
            Badge { objectName: "badge"; text: "<b>x</b>" }
            IncomingRow { title: "<b>x</b>"; detail: "<i>1 MB</i>"; kind: "photo"; fraction: 0.5 }
            EmptyState { symbol: "doc"; text: "<b>x</b>" }
            ErrorBanner { width: 300; message: "<b>x</b>" }
            SectionLabel { text: "<b>x</b>" }
            PillButton { text: "<b>x</b>" }
            PaperButton { text: "<b>x</b>"; width: 300 }
            Glyph { text: "<b>" }
        })"));
    ASSERT_TRUE(root);
    int texts = 0;
    eachText(root, [&](QObject* text) {
        ++texts;
        EXPECT_EQ(text->property("textFormat").toInt(), 0 /* Text.PlainText */)
            << text->property("text").toString().toStdString();
    });
    // Guards against a walk that finds nothing, which would pass without checking a single text.
    EXPECT_GE(texts, 10);

    // The badge is as wide as the tags themselves, drawn as characters.
    auto* badge = QmlScene::find(root, QStringLiteral("badge"));
    QFont font{QStringLiteral("Inter")};
    font.setPixelSize(10);
    font.setWeight(QFont::DemiBold);
    // Measures all eight characters of the string. Read as markup it would leave a single bold x,
    // and the badge would be far narrower.
    const double tags = QFontMetricsF(font).horizontalAdvance(QStringLiteral("<b>x</b>"));
    EXPECT_NEAR(badge->implicitWidth(), tags + 10 + 12, 1.5);
}

TEST(Controls, WriteEveryTextThroughThePlainLabel)
{
    const QDir module{QStringLiteral(":/qt/qml/Plivok/Ui")};
    const auto files = module.entryList({QStringLiteral("*.qml")});
    // An empty listing would let the loop below pass without opening a file.
    ASSERT_GT(files.size(), 20);
    for (const auto& name : files) {
        if (name == QLatin1String("PlainLabel.qml"))
            continue;
        QFile file{module.filePath(name)};
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const auto source = QString::fromUtf8(file.readAll());
        // The word must follow white space or begin the file, so "Text {" is caught while a longer
        // name such as "StyledText {" is not.
        EXPECT_FALSE(source.contains(QRegularExpression(QStringLiteral("(^|\\s)Text\\s*\\{")))) << name.toStdString();
    }
}

TEST(Controls, HaveADrawingForEverySymbolTheyName)
{
    QStringList names{QStringLiteral("doc.on.doc"), QStringLiteral("checkmark"), QStringLiteral("mark"),
                      QStringLiteral("doc")};
    // The symbols for kinds are taken from Tiles, so a kind given another symbol is checked here
    // without changing the list.
    for (const auto kind : {ItemKind::photo, ItemKind::video, ItemKind::text, ItemKind::file})
        names.append(Tiles::kindSymbol(kind));
    for (const auto& name : names) {
        EXPECT_TRUE(SymbolImage::exists(name)) << name.toStdString();
        EXPECT_TRUE(SymbolImage::drawing(name, 600, Qt::white).contains("#ffffff")) << name.toStdString();
    }
    // "doc" itself exists, as the loop has shown; the same drawing reached by a path must not
    // count as a name.
    EXPECT_FALSE(SymbolImage::exists(QStringLiteral("../symbols/doc")));
}

TEST(Controls, CountInBothLanguages)
{
    const std::tuple<Language::Code, int, const char*> rows[] = {
        {Language::pl, 1, "1 rzecz"},    {Language::pl, 2, "2 rzeczy"},  {Language::pl, 5, "5 rzeczy"},
        {Language::pl, 22, "22 rzeczy"}, {Language::en, 1, "1 item"},    {Language::en, 2, "2 items"},
        {Language::en, 5, "5 items"},    {Language::en, 22, "22 items"},
    };
    for (const auto& [language, count, text] : rows) {
        // Bound before the scene loads, because the text is worked out while loading.
        Language::Binding bound{language};
        QmlScene scene;
        // Only %1 is filled in here; %lld stays for tx to replace with the count.
        auto* root = scene.load(QStringLiteral("SectionLabel { text: tx(\"%lld rzeczy\", %1) }").arg(count));
        ASSERT_TRUE(root);
        EXPECT_EQ(root->property("text").toString(), QString::fromUtf8(text));
    }
}

TEST(Controls, IncomingRowSwitchesBetweenTimeLeftAndPercent)
{
    QmlScene scene;
    // 0.999 must show as 99%: the figure is rounded down, so 100% appears only when the fraction
    // reaches 1.
    auto* row = scene.load(QStringLiteral("IncomingRow { width: 296; title: \"IMG_0001.HEIC\"; fraction: 0.999 }"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->property("progress").toString(), QStringLiteral("99%"));
    row->setProperty("secondsLeft", 30.0);
    EXPECT_EQ(row->property("progress").toString(), QStringLiteral("jeszcze 30 s"));
    // Null means that no estimate is known, and the row goes back to the percentage.
    row->setProperty("secondsLeft", QVariant::fromValue(nullptr));
    EXPECT_EQ(row->property("progress").toString(), QStringLiteral("99%"));
    row->setProperty("fraction", 1.0);
    EXPECT_EQ(row->property("progress").toString(), QStringLiteral("100%"));
}

TEST(Controls, CopyButtonKeepsItsSpokenNameWhileCopied)
{
    QmlScene scene;
    auto* button = scene.load(QStringLiteral("CopyButton { copied: true }"));
    ASSERT_TRUE(button);
    // Accessible is an attached property, so its name has to be resolved in the button's QML
    // context; a plain property() call would not find it.
    const auto name = QQmlProperty::read(button, QStringLiteral("Accessible.name"), qmlContext(button));
    EXPECT_EQ(name.toString(), QStringLiteral("Kopiuj do schowka"));
}

TEST(Controls, PillsAreDimmedWhenDisabledAndStayDimmedWhenPressed)
{
    QmlScene scene;
    auto* pill = scene.load(QStringLiteral("PillButton { text: \"Paruj\"; enabled: false }"));
    ASSERT_TRUE(pill);
    EXPECT_DOUBLE_EQ(pill->opacity(), 0.4);
    // Mouse events go to the window, so the centre is turned from the pill's coordinates into the
    // scene's.
    const QPoint centre = pill->mapToScene(QPointF(pill->width() / 2, pill->height() / 2)).toPoint();
    // A press on the disabled pill must leave 0.4 as it is, not swap it for the 0.7 of a pressed
    // one.
    QTest::mousePress(&scene.window(), Qt::LeftButton, {}, centre);
    EXPECT_DOUBLE_EQ(pill->opacity(), 0.4);
    QTest::mouseRelease(&scene.window(), Qt::LeftButton, {}, centre);
    pill->setEnabled(true);
    QTest::mousePress(&scene.window(), Qt::LeftButton, {}, centre);
    EXPECT_DOUBLE_EQ(pill->opacity(), 0.7);
    QTest::mouseRelease(&scene.window(), Qt::LeftButton, {}, centre);
    EXPECT_DOUBLE_EQ(pill->opacity(), 1.0);
}

TEST(Controls, CappedScrollGrowsWithItsContentUpToItsCap)
{
    // Content of 150 fits under the cap of 220 and sets the height; 500 is held at 220 and
    // scrolls. Empty content still leaves a height of 1, not 0.
    const std::tuple<int, double, bool> rows[] = {{150, 150, false}, {500, 220, true}, {0, 1, false}};
    for (const auto& [content, height, scrolls] : rows) {
        QmlScene scene;
        auto* scroll = scene.load(
            QStringLiteral("CappedScroll { width: 300; maxHeight: 220; Item { width: 300; implicitHeight: %1 } }")
                .arg(content));
        ASSERT_TRUE(scroll);
        EXPECT_EQ(scroll->height(), height) << content;
        EXPECT_EQ(scroll->property("interactive").toBool(), scrolls) << content;
    }
}

TEST(Controls, AnimationsFollowTheLooksSprings)
{
    QmlScene scene;
    // The animation is held in a property so that the test can get at it; it never has to run.
    auto* root = scene.load(QStringLiteral("Item { property var animation: PaperAnimation { spring: Paper.settle } }"));
    ASSERT_TRUE(root);
    auto* animation = root->property("animation").value<QObject*>();
    ASSERT_TRUE(animation);
    // Rounded up to a whole millisecond, so the animation does not end before its spring has
    // settled.
    EXPECT_EQ(animation->property("duration").toInt(), int(std::ceil(look::settle.settlingTime() * 1000)));
    EXPECT_EQ(animation->property("easing").value<QEasingCurve>().type(), QEasingCurve::Custom);
}

} // namespace
} // namespace plivok
