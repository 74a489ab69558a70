#pragma once

#include <QString>

namespace plivok {

/// The operating system's words for the error number `code` (an errno value). Safe on any thread,
/// unlike strerror, whose buffer the next caller may overwrite.
[[nodiscard]] QString systemErrorText(int code);

/// Closes the descriptor `fd` of a file written to and gives 0, or the error number the close reported.
/// A file system that writes back late (a network home, a quota) tells here of a write that never reached
/// the file, so a writer counts that as a failed write. An interrupted close has still closed the file.
[[nodiscard]] int closeWritten(int fd);

} // namespace plivok
