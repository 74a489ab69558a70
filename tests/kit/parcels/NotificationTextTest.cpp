/*
 * Checks how a batch of parcels, requests and waiting parcels becomes one notification, and the
 * small phrases it is made of. Summary merges what it is given into a title, a body, an optional
 * sender and a flag for opening people; names builds lists of names and preview shortens a text.
 * The expected strings follow the language bound in each test.
 */
#include "kit/parcels/NotificationText.h"

#include "base/Language.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

using Parcel = NotificationText::Parcel;
const std::vector<ParcelFrom> none;

TEST(NotificationText, NamesEveryoneOnceAndCountsTheRest)
{
    const Language::Binding polish{Language::pl};
    // Names equal after Unicode normalization count once and keep the first spelling, but case
    // still tells them apart. Up to three are written out; from four on two are named and the rest
    // counted, so five names leave 3 others.
    const std::pair<QStringList, const char*> cases[] = {
        {{}, ""},
        {{"Ala"}, "Ala"},
        {{"Ala", "Ala"}, "Ala"},
        {{QString::fromUtf8("Zo\u0301sia"), QString::fromUtf8("Z\u00f3sia")}, "Zo\u0301sia"},
        {{"Ala", "ala"}, "Ala i ala"},
        {{"Ala", "Ola", "Ela"}, "Ala, Ola i Ela"},
        {{"Ala", "Ola", "Ela", "Iza"}, "Ala, Ola i 2 innych"},
        {{"Ala", "Ola", "Ela", "Iza", "Ula"}, "Ala, Ola i 3 innych"},
    };
    for (const auto& [names, title] : cases)
        EXPECT_EQ(NotificationText::names(names), QString::fromUtf8(title)) << names.join(',').toStdString();
    const Language::Binding english{Language::en};
    EXPECT_EQ(NotificationText::names({"A", "B", "C", "D"}), "A, B and 2 others");
}

TEST(NotificationText, SumsUpParcelsRequestsAndWaits)
{
    const Language::Binding polish{Language::pl};
    const ParcelFrom ala = ParcelFrom::person("Ala");
    const ParcelFrom phone = ParcelFrom::device(DeviceKind::iphone);
    // A preview text alone is not enough to make a notification.
    EXPECT_FALSE(NotificationText::summary({}, {}, {}, none, QString("x")));

    const std::vector<Parcel> oneText{{ala, {ItemKind::text}}};
    auto s = NotificationText::summary(oneText, {}, {}, none, QString("Hej!"));
    ASSERT_TRUE(s);
    EXPECT_EQ(*s, (NotificationText::Summary{"Ala", "Hej!", ala, false}));
    s = NotificationText::summary(oneText, {}, {}, none, std::nullopt);
    EXPECT_EQ(s->body, "1 tekst");

    const std::vector<Parcel> twoPhotos{{phone, {ItemKind::photo}}, {phone, {ItemKind::photo}}};
    // Parcels of one sender are added up before the plural is chosen: 1 + 1 gives 2 photos on a
    // single line.
    EXPECT_EQ(NotificationText::summary(twoPhotos, {}, {}, none, std::nullopt)->body, QString::fromUtf8("2 zdjęcia"));
    std::vector<Parcel> two = twoPhotos;
    two.push_back({ala, {ItemKind::file}});
    // With two senders each gets a line that names them, and no single sender is set.
    s = NotificationText::summary(two, {}, {}, none, std::nullopt);
    EXPECT_EQ(s->title, "iPhone i Ala");
    EXPECT_EQ(s->body, QString::fromUtf8("iPhone wysłał 2 zdjęcia\nAla: 1 plik"));
    EXPECT_FALSE(s->sender);

    // The request comes from the parcel's sender, already named in the title, so its line leaves
    // the name out.
    s = NotificationText::summary(oneText, {"Ala"}, {}, none, std::nullopt);
    EXPECT_EQ(s->body, QString::fromUtf8("1 tekst\nChce wymieniać z Tobą pliki."));
    EXPECT_EQ(s->sender, ala);

    // With no parcels and only people to report on, the notification opens people and has no
    // sender.
    s = NotificationText::summary({}, {"Ala", "Ola"}, {"Ela"}, none, std::nullopt);
    EXPECT_TRUE(s->opensPeople);
    EXPECT_FALSE(s->sender);
    EXPECT_EQ(s->body, QString::fromUtf8("Ala chce wymieniać z Tobą pliki.\nOla chce wymieniać z Tobą pliki.\n"
                                         "Ela: możecie już wymieniać pliki."));

    const std::vector<ParcelFrom> link{ParcelFrom::link(std::nullopt)};
    s = NotificationText::summary({}, {}, {}, link, std::nullopt);
    EXPECT_EQ(*s, (NotificationText::Summary{QString::fromUtf8("Ktoś przez link"), "Paczka czeka na odebranie.",
                                             std::nullopt, false}));

    const std::vector<ParcelFrom> alaWaits{ala};
    s = NotificationText::summary(oneText, {}, {}, alaWaits, std::nullopt);
    EXPECT_EQ(s->body, "1 tekst\nPaczka czeka na odebranie.");
    EXPECT_EQ(s->sender, ala);
}

TEST(NotificationText, PreviewsCollapseAndShorten)
{
    EXPECT_EQ(NotificationText::preview("  a\n\n\tb  "), "a b");
    // The no-break space counts as white space, so nothing is left to show.
    EXPECT_FALSE(NotificationText::preview(" \n\u00a0\t"));
    const QString exact(180, u'x');
    EXPECT_EQ(NotificationText::preview(exact), exact);
    // This is 181 characters, one over the limit. The cut keeps 179, the last of them a space,
    // which is trimmed before the ellipsis is added.
    const QString longer = QString(178, u'x') + QStringLiteral(" yz");
    EXPECT_EQ(NotificationText::preview(longer), QString(178, u'x') + QChar(0x2026)) << "the cut is trimmed";
    // Three emoji joined into one visible character take 8 UTF-16 units: 3 pairs and 2 joiners.
    const QString emoji = QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    QString family;
    for (int i = 0; i < 181; ++i)
        family += emoji;
    // Length is counted in visible characters, so 179 whole families and the ellipsis remain, 179
    // * 8 + 1 = 1433 units, and no family is split.
    EXPECT_EQ(NotificationText::preview(family)->size(), 179 * emoji.size() + 1);
}

TEST(NotificationText, ChangesOnlyTheFirstCharacter)
{
    const Language::Binding polish{Language::pl};
    // One character may become two in upper case.
    EXPECT_EQ(NotificationText::upperFirst(QString::fromUtf8("ßx")), "SSx");
    EXPECT_EQ(NotificationText::upperFirst(""), "");
    EXPECT_EQ(NotificationText::wants("Ala", QString::fromUtf8("Zdjęcie")), QString::fromUtf8("Ala chce zdjęcie"));
    EXPECT_EQ(NotificationText::has("Ala", "3 pliki"), "Ala ma 3 pliki");
    // Only the first letter is lowered, even in an abbreviation.
    EXPECT_EQ(NotificationText::has("Ala", "ZIP"), "Ala ma zIP");
    const std::vector<ItemKind> one{ItemKind::video};
    EXPECT_EQ(NotificationText::countLine(one, std::nullopt), "1 film");
    EXPECT_EQ(NotificationText::countLine(one, QString("2 MB")), "1 film, 2 MB");
    EXPECT_EQ(NotificationText::codeLetsIn("1234"), "Kod 1234 wpuszcza bez pytania.");
}

} // namespace
} // namespace plivok
