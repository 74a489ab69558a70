#pragma once

#include "tools/serwer/StandInConsole.h"

namespace plivok::test {

/// The console model against the stand-in console server in the test's own process, on loopback. Tests
/// that use it link plivok_console_server.
using InProcessConsole = StandInConsole;

} // namespace plivok::test
