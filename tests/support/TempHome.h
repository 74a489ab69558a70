#pragma once

#include <filesystem>

namespace plivok::test {

/// The private home folder of this test program: HOME and every XDG folder point below it, so no test
/// reads or writes the real home. Made fresh when the program starts and removed when it ends.
const std::filesystem::path& home();

/// A new empty folder below home(), for one test.
std::filesystem::path freshFolder(const char* stem = "case");

/// Makes an empty file at `path`, or empties the one there; throws when it cannot.
void emptyFile(const std::filesystem::path& path);

} // namespace plivok::test
