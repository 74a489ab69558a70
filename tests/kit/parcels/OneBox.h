#pragma once

#include "base/Clock.h"
#include "base/UrlText.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/DeviceIdentity.h"
#include "kit/relay/BoxKeys.h"
#include "tests/kit/parcels/FakeRelay.h"
#include "tests/support/TempHome.h"

#include <filesystem>

namespace plivok::test {

/// A fake relay on a manual clock that knows one box, the Mac's, with the card that names it, and a
/// folder of the test's own.
struct OneBox {
    ManualClock clock;
    FakeRelay relay{clock};
    FakeQueue queue;
    std::filesystem::path root = freshFolder();
    UrlText server = *UrlText::parse(u"https://relay.example");
    BoxKeys keys = BoxKeys::generate();
    DeviceIdentity mac{X25519::PrivateKey::generate()};
    DeviceCard macCard{mac, DeviceKind::mac, u"Mac", server, keys.box, QStringLiteral("post-of-the-mac")};

    OneBox() { relay.addBox(keys.box, keys.readKey); }
};

} // namespace plivok::test
