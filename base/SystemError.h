#pragma once

#include <QString>

namespace plivok {

/// The operating system's words for the error number `code` (an errno value). Safe on any thread,
/// unlike strerror, whose buffer the next caller may overwrite.
[[nodiscard]] QString systemErrorText(int code);

} // namespace plivok
