/*
 * Recognised lines are put in reading order, grouped into paragraphs, joined into text and cut to
 * snippets, each step tested on its own with hand-placed lines. The tracker then decides, from the
 * lines of successive frames and their times, which text to offer as a preview. Its update and
 * show return whether that preview changed.
 */
#include "kit/phone/NowText.h"
#include "kit/phone/NowTextTracker.h"

#include <gtest/gtest.h>

#include <vector>

using namespace plivok;

namespace {

// Confidence is fixed at 0.9. With wraps left unset, only the gaps between lines can decide where
// a paragraph ends.
NowLine line(QString text, double y, double x = 0.1, std::optional<bool> wraps = {}, double height = 0.03)
{
    return {std::move(text), 0.9, {x, y, 0.3, height}, wraps};
}

// Taking a vector lets the cases write paragraphs as nested braces.
QString joined(std::vector<QStringList> paragraphs)
{
    return NowText::join(paragraphs);
}

} // namespace

TEST(NowText, ReadsRowByRowFromTheLeft)
{
    const NowLine lines[] = {line("right", 0.5, 0.6), line("left", 0.5, 0.1), line("next", 0.51, 0.35),
                             line("below", 0.6, 0.1), line("top", 0.1, 0.9)};
    std::vector<QString> texts;
    for (const NowLine& l : NowText::order(lines))
        texts.push_back(l.text);
    // 0.51 is within half of 0.03 from 0.5, so "next" joins the row.
    EXPECT_EQ(texts, (std::vector<QString>{"top", "left", "next", "right", "below"}));
}

TEST(NowText, SplitsParagraphsByWrapsOrGaps)
{
    const NowLine close[] = {line("one", 0.10), line(" \t", 0.12), line("two ", 0.15), line("three", 0.21)};
    // "two" starts 0.02 below "one" (less than 0.8 × 0.03), "three" 0.03 below "two"; the blank line is dropped.
    EXPECT_EQ(NowText::paragraphs(close), (std::vector<QStringList>{{"one", "two"}, {"three"}}));

    // The flag speaks of the line's own end and overrules the gap: "one" ends its paragraph though
    // "two" starts only 0.01 below it, and "two" runs on into "three" across 0.33.
    const NowLine marked[] = {line("one", 0.1, 0.1, false), line("two", 0.14, 0.1, true), line("three", 0.5)};
    EXPECT_EQ(NowText::paragraphs(marked), (std::vector<QStringList>{{"one"}, {"two", "three"}}));

    // Lines without height give no measure for a gap, so even 0.8 does not split them.
    const NowLine flat[] = {line("one", 0.1, 0.1, {}, 0), line("two", 0.9, 0.1, {}, 0)};
    EXPECT_EQ(NowText::paragraphs(flat), (std::vector<QStringList>{{"one", "two"}}));
    // Lines are taken in the order given, not sorted; one that starts well above the previous line
    // opens a new paragraph.
    const NowLine overlapping[] = {line("one", 0.1), line("two", 0.06)};
    EXPECT_EQ(NowText::paragraphs(overlapping), (std::vector<QStringList>{{"one"}, {"two"}}));
}

TEST(NowText, JoinsWordsBrokenAtTheEndOfALine)
{
    // The hyphen goes only between a letter and a small letter. A capital after it, or a digit or
    // space before it, keeps it, and a combining mark before it counts as part of its letter.
    const std::pair<QStringList, QString> cases[] = {
        {{"infor-", "mation"}, "information"},
        {{"infor\u2010", "mation"}, "information"},
        {{"infor\u00AD", "mation"}, "information"},
        {{"Jean-", "Paul"}, "Jean-Paul"},
        {{"route 66-", "bis"}, "route 66-bis"},
        {{"wait -", "then"}, "wait - then"},
        {{"-", "then"}, "- then"},
        {{"zaż\u00F3\u0301-", "łó"}, "zaż\u00F3\u0301łó"},
        {{"plain", "  ", " words"}, "plain words"},
    };
    for (const auto& [paragraph, text] : cases)
        EXPECT_EQ(joined({paragraph}), text) << paragraph.join('|').toStdString();
    // A blank paragraph vanishes instead of leaving an empty line.
    EXPECT_EQ(joined({{"one"}, {" "}, {"two", "three"}}), "one\ntwo three");
}

TEST(NowText, SnippetsFitOneLine)
{
    // The cut goes back to the last space within the first five characters, "ab cd". Without a
    // space, as in the next case, the word itself is cut; the ellipsis is not counted in the
    // limit.
    EXPECT_EQ(NowText::snippet(u"ab cd ef", 5), "ab…");
    EXPECT_EQ(NowText::snippet(u"abcdefgh", 3), "abc…");
    EXPECT_EQ(NowText::snippet(u"a\nb", 10), "a b");
    EXPECT_EQ(NowText::snippet(u"a\r\n\r\nb\u2028c", 10), "a b c");
    EXPECT_EQ(NowText::snippet(u"ab cd", 5), "ab cd");
    // Characters are what a reader sees: an accent written as a combining mark is part of its letter.
    EXPECT_EQ(NowText::snippet(u"e\u0301e\u0301e\u0301", 2), "e\u0301e\u0301…");
    EXPECT_EQ(NowText::snippet(u"abc", 0), "…");
    EXPECT_EQ(NowText::snippet(u"abc", -4), "…");
    // Nothing is cut from an empty text, so it gets no ellipsis even at a limit of 0.
    EXPECT_EQ(NowText::snippet(u"", 0), "");
}

TEST(NowTextTracker, NeedsSixConfidentLetters)
{
    const NowLine unsure[] = {{"Sklep spożywczy", 0.39, {0.1, 0.1, 0.5, 0.03}, {}}};
    // Five letters and three digits: digits do not count towards the six.
    const NowLine five[] = {line("ab 1 2 3 cde", 0.1)};
    const NowLine marks[] = {line("e\u0301e\u0301e\u0301", 0.1)}; // three letters and three marks
    const NowLine ten[] = {line("Sklep Otwarty", 0.1)};
    EXPECT_EQ(NowTextTracker::text(unsure), std::nullopt);
    EXPECT_EQ(NowTextTracker::text(five), std::nullopt);
    EXPECT_EQ(NowTextTracker::text(marks), "e\u0301e\u0301e\u0301");
    EXPECT_EQ(NowTextTracker::text(ten), "Sklep Otwarty");
}

TEST(NowTextTracker, OffersTheTextOfTwoFramesInARow)
{
    const NowLine shop[] = {line("Sklep Otwarty", 0.1)};
    const NowLine closed[] = {line("Sklep Zamknięty", 0.1)};
    NowTextTracker tracker;
    EXPECT_FALSE(tracker.update(shop, 0));
    EXPECT_FALSE(tracker.update({}, 0.1)); // the count starts again
    EXPECT_FALSE(tracker.update(shop, 0.2));
    EXPECT_EQ(tracker.preview(), std::nullopt);
    EXPECT_TRUE(tracker.update(closed, 0.3)); // the texts need not agree
    EXPECT_EQ(tracker.preview(), "Sklep Zamknięty");
    EXPECT_FALSE(tracker.update(closed, 0.4));
    // Once two frames in a row had text, a different text replaces the preview at once.
    EXPECT_TRUE(tracker.update(shop, 0.5));

    // Exactly 1.2 s still keeps the preview; it goes only after more than that.
    EXPECT_FALSE(tracker.update({}, 1.7)); // 1.2 s after the last text
    EXPECT_EQ(tracker.preview(), "Sklep Otwarty");
    EXPECT_TRUE(tracker.update({}, 1.71));
    EXPECT_EQ(tracker.preview(), std::nullopt);

    // show sets the preview at once, without waiting for a second frame, and leaves the streak at
    // 0.
    EXPECT_TRUE(tracker.show(shop));
    EXPECT_EQ(tracker.streak(), 0);
    EXPECT_FALSE(tracker.show(shop));
    EXPECT_TRUE(tracker.show({}));
    tracker.reset();
    EXPECT_EQ(tracker, NowTextTracker{});
}
