#pragma once

#include <QString>

namespace plivok {

/// The console's figures face: the console's font with its tabular digits as the default ones, made with
/// the program and kept in its resources, so that counters, tables and chart labels line up.
namespace rw_figures {

/// The face's family, loaded into the process's font database at the first call. Where it cannot be
/// loaded, the console's own font, whose figures are proportional but whose letters are the same.
[[nodiscard]] QString family();

} // namespace rw_figures

} // namespace plivok
