#pragma once

#include "tools/serwer/StandInConsole.h"

#include <initializer_list>
#include <utility>

namespace plivok::test {

/// A console signed in to the stand-in, showing `ekran` for `okres`, whose reads answer their samples
/// with the members of `patches` laid over them.
struct SignedConsole {
    using Doc = SerwerStan::Doc;

    explicit SignedConsole(StandInConsole::Options options, ReruvuEkran ekran, const char* okres = nullptr,
                           std::initializer_list<std::pair<const char*, Doc>> patches = {})
        : console(std::move(options))
    {
        for (const auto& [read, patch] : patches)
            console.server().seed(read, [patch](Doc& record) { record.merge_patch(patch); });
        console.start();
        console.open();
        console.model().select(ekran);
        if (okres)
            console.model().setPeriod(QString::fromLatin1(okres));
        console.settle();
    }
    StandInConsole console;
};

} // namespace plivok::test
