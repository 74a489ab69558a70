#pragma once

namespace plivok::test {

/// Runs one test of this program again in a program of its own, inside a private user and mount namespace
/// where a fresh folder is a tmpfs; the folder's path is in the environment variable `variable`. The test
/// calls this when the variable is unset, and does its work when it is set. Skips the test where the
/// system allows no such namespace; fails it when the inner run fails or skips. `size`, when given, is the
/// tmpfs's size as mount takes it ("64k").
void rerunOnATmpfs(const char* variable, const char* test, const char* size = nullptr);

} // namespace plivok::test
