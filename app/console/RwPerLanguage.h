#pragma once

#include "base/Language.h"

#include <array>
#include <mutex>
#include <optional>
#include <type_traits>

namespace plivok {

/// What `make` gives, made the first time it is asked for in each interface language and kept for the life
/// of the process: a table of texts that must not be worded again on every redraw, yet reads in the
/// language it is shown in. Each call site keeps tables of its own.
template <typename Make>
const std::invoke_result_t<Make>& rwPerLanguage(Make make)
{
    constexpr auto count = Language::allCases().size();
    static std::array<std::once_flag, count> made;
    static std::array<std::optional<std::invoke_result_t<Make>>, count> tables;
    const auto language = std::size_t(Language::Code(Language::current()));
    std::call_once(made[language], [&] { tables[language].emplace(make()); });
    return *tables[language];
}

} // namespace plivok
