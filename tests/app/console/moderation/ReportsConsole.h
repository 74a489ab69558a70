#pragma once

#include "app/console/moderation/reports/RwZgloszeniaEkranStan.h"

#include "tools/serwer/StandInConsole.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace plivok::test {

/// A console open at the reports screen against the stand-in server, with the screen's adapter on it.
struct ReportsConsole {
    using Doc = SerwerStan::Doc;

    explicit ReportsConsole(StandInConsole::Options options = {}) : console(std::move(options))
    {
        console.start();
        console.open();
        screen.setReruvu(&console.model());
        EXPECT_FALSE(screen.jest());
        console.model().select(ReruvuEkran::zgloszenia);
        EXPECT_TRUE(console.settle());
    }

    /// Loads another list and waits for it.
    bool show(const char* stan)
    {
        screen.pokaz(QString::fromUtf8(stan));
        return settle();
    }

    bool settle()
    {
        return StandInConsole::pumpUntil([&] { return screen.working() == 0; }) && console.settle();
    }

    /// The commands the server keeps, as their kind and data, in the order they came.
    std::vector<std::pair<std::string, Doc>> commands()
    {
        std::vector<std::pair<std::string, Doc>> found;
        console.server().stan().with([&](Doc& state) {
            for (const auto& command : state["polecenia"])
                found.emplace_back(command["rodzaj"].get<std::string>(), command["dane"]);
        });
        return found;
    }

    StandInConsole console;
    RwZgloszeniaEkranStan screen;
};

} // namespace plivok::test
