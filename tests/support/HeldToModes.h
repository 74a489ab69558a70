#pragma once

namespace plivok::test {

/// Root reads and looks into whatever the modes say, so a test of what happens when a file or a folder
/// may not be read cannot run as root. Called first in such a test: as root, runs the same test again in
/// a child process without that power, records the child's verdict as this test's, and gives true, after
/// which the caller returns at once. Gives false when the caller runs the test itself (not root, or the
/// child already). Skips the test when root cannot give up the power here.
bool rerunHeldToModes();

} // namespace plivok::test
