#pragma once

#include <memory>

namespace plivok::test {

/// A session bus and a Secret Service of this test program alone, under its temporary home: the
/// real session is never touched. Both die with the program.
class PrivateKeyring {
public:
    /// Starts the bus once, and the keyring daemon when it is not running or is locked, with its
    /// default collection unlocked.
    static void ensureUnlocked();
    /// Locks the default collection, as the owner's screen lock would.
    static void lock();
    /// Ends the keyring daemon; the bus stays.
    static void stop();
};

} // namespace plivok::test
