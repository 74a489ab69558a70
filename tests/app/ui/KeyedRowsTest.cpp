/*
 * Checks that KeyedRows turns one list into another by inserting, removing, moving and changing
 * rows, never by a reset, so that views keep their place. Lists are written as short strings:
 * rowsOf() turns them into rows and shown() turns the model back into such a string. Each test
 * shows a first list, takes persistent indexes or attaches signal spies, shows a second list and
 * looks at what was reported. The spies come after the first list so that its own insertions are
 * not counted.
 */
#include "app/ui/KeyedRows.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>

namespace plivok {
namespace {

using namespace Qt::StringLiterals;

// Rows written as "id" or "id=name"; a bare id is named after itself.
std::vector<QVariantMap> rowsOf(const QString& words)
{
    std::vector<QVariantMap> rows;
    for (const auto& word : words.split(u' ', Qt::SkipEmptyParts)) {
        const auto parts = word.split(u'=');
        // "b=B" gives id b and name B. A bare "b" has no second part, so the name falls back to
        // the id.
        rows.push_back({{u"id"_s, parts[0]}, {u"name"_s, parts.value(1, parts[0])}});
    }
    return rows;
}

// The reverse of rowsOf(). Roles start at Qt::UserRole and follow the order of the fields given to
// the model: id first, then name.
QString shown(const KeyedRows& rows)
{
    QStringList words;
    for (int i = 0; i < rows.rowCount(); ++i) {
        const auto id = rows.data(rows.index(i), Qt::UserRole).toString();
        const auto name = rows.data(rows.index(i), Qt::UserRole + 1).toString();
        words << (name == id ? id : id + u'=' + name);
    }
    return words.join(u' ');
}

TEST(KeyedRows, ARowThatStaysKeepsItsIndexThroughAnyChangeAndNothingResets)
{
    struct Case {
        const char* name;
        QString before;
        QString after;
        QString shows;
    };
    // In "b a b=B" the second b is dropped along with its new name, so the list shows "b a" and b
    // keeps the name b.
    const Case cases[] = {
        {"newcomers first", u"a b c"_s, u"x a b c"_s, u"x a b c"_s},
        {"rotated", u"a b c"_s, u"c a b"_s, u"c a b"_s},
        {"reversed", u"a b c d"_s, u"d c b a"_s, u"d c b a"_s},
        {"moved, taken away, added and renamed at once", u"a b c d"_s, u"d x b=B"_s, u"d x b=B"_s},
        {"a repeated id keeps its first place", u"a b"_s, u"b a b=B"_s, u"b a"_s},
        {"emptied", u"a b"_s, u""_s, u""_s},
    };
    for (const auto& [name, before, after, shows] : cases) {
        KeyedRows rows{{u"id"_s, u"name"_s}};
        rows.show(rowsOf(before));
        // Watches the second change for signals that don't match the model's contents, and reports
        // them as warnings instead of aborting.
        QAbstractItemModelTester tester{&rows, QAbstractItemModelTester::FailureReportingMode::Warning};
        // Persistent indexes are moved or invalidated by the model's own signals, so they show
        // whether a row was really kept or only replaced by an equal one.
        std::map<QString, QPersistentModelIndex> held;
        for (int i = 0; i < rows.rowCount(); ++i)
            held.emplace(rows.data(rows.index(i), Qt::UserRole).toString(), QPersistentModelIndex(rows.index(i)));
        QSignalSpy resets{&rows, &QAbstractItemModel::modelReset};
        QSignalSpy counted{&rows, &KeyedListModel::countChanged};

        rows.show(rowsOf(after));

        EXPECT_EQ(shown(rows), shows) << name;
        EXPECT_EQ(resets.count(), 0) << name;
        // One signal for the whole change if the size differs, however many rows came and went,
        // and none if it stays the same, as in the rotated case.
        EXPECT_EQ(counted.count(), rowsOf(before).size() == rowsOf(shows).size() ? 0 : 1) << name;
        EXPECT_EQ(rows.count(), int(rowsOf(shows).size())) << name;
        // Each index held before follows its row to where it now stands, or goes with it.
        QStringList ids;
        for (const auto& row : rowsOf(shows))
            ids << row.value(u"id"_s).toString();
        // A row that is gone gives -1 on both sides: an invalid index here, and indexOf() for an
        // id no longer in the list.
        for (const auto& [id, index] : held)
            EXPECT_EQ(index.isValid() ? index.row() : -1, ids.indexOf(id)) << name << " " << id.toStdString();
    }
}

TEST(KeyedRows, AnUnchangedRowThatMovesIsNotToldItChanged)
{
    KeyedRows rows{{u"id"_s, u"name"_s}};
    rows.show(rowsOf(u"a b c"_s));
    QSignalSpy changed{&rows, &QAbstractItemModel::dataChanged};
    QSignalSpy moved{&rows, &QAbstractItemModel::rowsMoved};

    // Going from "a b c" to "c a=A b" takes one move, c to the front. Only a has a new value, and
    // it is reported at row 1, its place after the move.
    rows.show(rowsOf(u"c a=A b"_s));

    EXPECT_EQ(moved.count(), 1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(rows.row(u"a"_s).value(u"name"_s), u"A"_s);
    // An unknown id gives an empty row.
    EXPECT_TRUE(rows.row(u"z"_s).isEmpty());
}

// Rows known by two fields together, which a delegate takes whole: a row whose other values changed is the
// same row, changed in place; one that differs in either key field is another.
TEST(KeyedRows, WholeRowsAreKnownByAllTheirKeyFieldsTogether)
{
    const auto block = [](const char* kind, const char* value, const char* reason) {
        return QVariantMap{{u"rodzaj"_s, kind}, {u"wartosc"_s, value}, {u"powod"_s, reason}};
    };
    KeyedRows rows{KeyedRows::Whole{{u"rodzaj"_s, u"wartosc"_s}}};
    // Both rows share the same wartosc, so only rodzaj tells them apart; a key of one field would
    // merge them.
    rows.showList(QVariantList{block("ip", "203.0.113.7", "spam"), block("nadawca", "203.0.113.7", "spam")});
    ASSERT_EQ(rows.count(), 2);
    EXPECT_EQ(rows.roleNames().values(), QList<QByteArray>{"modelData"});
    QPersistentModelIndex held{rows.index(1)};
    QSignalSpy inserted{&rows, &QAbstractItemModel::rowsInserted};
    QSignalSpy changed{&rows, &QAbstractItemModel::dataChanged};

    // The first row has a new wartosc, part of its key, so it is removed and another inserted. The
    // second differs only in powod and is changed in place.
    rows.showList(QVariantList{block("ip", "203.0.113.9", "spam"), block("nadawca", "203.0.113.7", "oszustwa")});

    EXPECT_EQ(inserted.count(), 1) << "another value is another row";
    EXPECT_EQ(changed.count(), 1);
    ASSERT_TRUE(held.isValid());
    // The removal and the insertion both happen around the held row, which must end up at 1 again.
    EXPECT_EQ(held.row(), 1);
    // The role's number is looked up by its name, so the test does not depend on which number the
    // model uses.
    EXPECT_EQ(rows.data(held, held.model()->roleNames().key("modelData")).toMap(),
              block("nadawca", "203.0.113.7", "oszustwa"));
}

} // namespace
} // namespace plivok
