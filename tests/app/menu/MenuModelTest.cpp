/*
 * Drives the menu's model and its list of sent items without QML, over a fake station, a fake
 * desktop and a manual clock. The burst tests change the station's items, announce each change
 * with tell() and count the model's changed signal before and after a pass of the event loop. The
 * entries test reads the menu as generic maps and runs one entry by the command number in its map.
 * The last test hands SentItems a coroutine as its video measurer and counts what it is asked.
 */
#include "app/menu/MenuModel.h"
#include "app/menu/SentItems.h"
#include "base/Language.h"
#include "tests/app/menu/Fakes.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <QStringList>

#include <gtest/gtest.h>

namespace plivok {
namespace {

// The hub as a burst of arrivals changes it: one file after another, the newest 60 kept.
struct Burst {
    // These three come before the model, which is built from them: members are destroyed in
    // reverse order, so the model goes first.
    test::FakeStation station;
    test::FakeDesktop desktop;
    ManualClock clock;
    MenuModel model{station, desktop, clock};
    int refreshes = 0;
    int arrived = 0;

    Burst()
    {
        QObject::connect(&model, &MenuModel::changed, &model, [this] { ++refreshes; });
    }
    void arrive(int files)
    {
        for (int i = 0; i < files; ++i) {
            // Runs on across calls, so arrive(1) after arrive(500) adds plik501 and no name
            // repeats.
            ++arrived;
            // The newest goes to the front, so the resize below drops the oldest: arrival 61
            // pushes out plik1.
            station.items.insert(station.items.begin(),
                                 test::fileArrival(arrived, QStringLiteral("plik%1").arg(arrived)));
            if (station.items.size() > 60)
                station.items.resize(60);
            station.tell();
        }
    }
    // A count of 60 would also fit a stale list, so this looks for the very item that came last.
    [[nodiscard]] bool showsNewest() { return model.sent()->find(station.items.front().id.toString()) != nullptr; }
};

TEST(MenuModel, AHiddenMenuIgnoresABurstUntilItIsShown)
{
    Burst b;
    b.model.setShown(false);
    b.arrive(1000);
    // Gives a refresh that was merely put off the chance to run; without this pass the zero would
    // prove little.
    QCoreApplication::processEvents();
    EXPECT_EQ(b.refreshes, 0);

    b.model.setShown(true);
    EXPECT_EQ(b.refreshes, 1); // at once, so that it opens with what is there
    EXPECT_EQ(b.model.sent()->count(), 60);
    EXPECT_TRUE(b.showsNewest());
    QCoreApplication::processEvents();
    EXPECT_EQ(b.refreshes, 1);
}

TEST(MenuModel, AShownMenuRefreshesOnceForTheChangesOfOneTurn)
{
    Burst b;
    b.arrive(500);
    EXPECT_EQ(b.refreshes, 0); // after the turn, not inside the Station's change
    QCoreApplication::processEvents();
    EXPECT_EQ(b.refreshes, 1);
    EXPECT_TRUE(b.showsNewest());

    // A second turn must refresh again: the first refresh may not leave the model believing that
    // one is still queued.
    b.arrive(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(b.refreshes, 2);
    EXPECT_TRUE(b.showsNewest());
}

TEST(MenuModel, OffersTheShipmentsOnlyWhileTheOutboxHasSome)
{
    const Language::Binding polish{Language::pl};
    struct Case {
        const char* name;
        bool sendScreen, shipments;
        QStringList texts; // separators as "-"
    };
    const Case cases[] = {
        {"no shipments",
         true,
         false,
         {"Otwórz Pobrane", "Urządzenia…", "Ludzie…", "-", "Kopiuj rzuty do schowka", "Uruchamiaj przy logowaniu", "-",
          "Zakończ"}},
        {"shipments",
         true,
         true,
         {"Otwórz Pobrane", "Urządzenia…", "Ludzie…", "W drodze…", "-", "Kopiuj rzuty do schowka",
          "Uruchamiaj przy logowaniu", "-", "Zakończ"}},
        {"shipments but no send screen",
         false,
         true,
         {"Otwórz Pobrane", "Urządzenia…", "Ludzie…", "-", "Kopiuj rzuty do schowka", "Uruchamiaj przy logowaniu", "-",
          "Zakończ"}},
    };
    for (const auto& c : cases) {
        test::FakeStation station;
        test::FakeDesktop desktop;
        ManualClock clock;
        MenuModel model{station, desktop, clock};
        model.leavingPeople = [] {};
        if (c.sendScreen)
            model.leavingSend = [] {};
        // Captures the case by reference, which holds because the model ends with this pass of the
        // loop.
        model.hasShipments = [&] { return c.shipments; };

        QStringList texts;
        std::optional<int> underWay;
        for (const auto& value : model.moreEntries()) {
            const auto entry = value.toMap();
            const bool separator = entry.value("kind") == "separator";
            texts << (separator ? QStringLiteral("-") : entry.value("text").toString());
            if (entry.value("text") == "W drodze…")
                underWay = entry.value("command").toInt();
        }
        EXPECT_EQ(texts, c.texts) << c.name;
        if (!underWay)
            continue;
        // Uses the number from the entry's own map, so the text, its command and the screen it
        // leads to are checked together.
        model.run(*underWay);
        EXPECT_EQ(model.screen(), MenuModel::sendScreen) << c.name;
    }
}

TEST(SentItems, AVideoIsMeasuredOnceWhileShownAndAgainWhenItComesBack)
{
    std::map<std::string, int> asked;
    SentItems items{[&](std::filesystem::path file) -> Task<std::optional<double>> {
        ++asked[file.filename().string()];
        co_return 65.0;
    }};
    const auto film = test::fileArrival(1, QStringLiteral("film.mov"), ItemKind::video);
    const auto other = test::fileArrival(2, QStringLiteral("inny.mov"), ItemKind::video);
    const auto note = test::textArrival(3, QStringLiteral("notatka"));
    // Reads through the roles as a view would. "gone" tells a missing row from a row whose badge
    // is empty.
    const auto badge = [&](const Arrival& arrival) {
        for (int row = 0; row < items.rowCount(); ++row)
            if (items.index(row).data(SentItems::idRole).toString() == arrival.id.toString(QUuid::WithoutBraces))
                return items.index(row).data(SentItems::badgeRole).toString();
        return QStringLiteral("gone");
    };
    QSignalSpy resets{&items, &QAbstractItemModel::modelReset};

    items.show({film, other, note});
    ASSERT_TRUE(test::waitFor([&] { return badge(film) == u"\u25B6 1:05" && badge(other) == u"\u25B6 1:05"; }));
    items.show({note, other, film});
    items.show({film, note});
    EXPECT_EQ(badge(film), u"\u25B6 1:05");
    EXPECT_EQ(badge(other), u"gone");
    ASSERT_TRUE(items.find(film.id.toString()));
    EXPECT_EQ(items.find(film.id.toString())->name, u"film.mov");
    EXPECT_FALSE(items.find(other.id.toString()));
    items.show({film, other, note});
    ASSERT_TRUE(test::waitFor([&] { return badge(other) == u"\u25B6 1:05"; }));

    // film.mov was in all four lists and is measured once. inny.mov was missing from the third and
    // came back in the fourth, hence 2. The text has no entry, so it was not measured.
    EXPECT_EQ(asked, (std::map<std::string, int>{{"film.mov", 1}, {"inny.mov", 2}}));
    EXPECT_EQ(resets.count(), 0) << "a reorder is shown as moves";
}

} // namespace
} // namespace plivok
