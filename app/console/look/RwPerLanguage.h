#pragma once

#include "base/Language.h"

#include <array>

namespace plivok {

/// A table of texts built once for each interface language, on first use, and kept for the life of the
/// process: what `build` gives while that language is bound. Reading it gives the table of the language
/// that is current on this thread, so a table made for one language never shows in the other.
template <class Table, class Build>
[[nodiscard]] const Table& rwPerLanguage(Build build)
{
    static const std::array<Table, 2> tables = [&] {
        const auto in = [&](Language language) {
            const Language::Binding bound{language};
            return build();
        };
        return std::array<Table, 2>{in(Language::pl), in(Language::en)};
    }();
    return tables[Language::current() == Language::pl ? 0 : 1];
}

} // namespace plivok
