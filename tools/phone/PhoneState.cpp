#include "tools/phone/PhoneState.h"

#include "base/Ed25519.h"
#include "base/PrivateFile.h"
#include "base/X25519.h"

#include <stdexcept>

namespace plivok {

namespace {

std::filesystem::path fileIn(const std::filesystem::path& folder)
{
    return folder / "phone.json";
}

} // namespace

PhoneState PhoneState::loadOrMake(const std::filesystem::path& folder, std::int64_t now)
{
    if (const auto bytes = PrivateFile::read(fileIn(folder))) {
        try {
            return Json::decode<PhoneState>(*bytes);
        } catch (const JsonError& error) {
            // A file that does not read stops the run; making fresh keys instead would overwrite
            // the phone's identity.
            throw std::runtime_error("the phone's state in " + fileIn(folder).string() + " does not read ("
                                     + error.what() + ")");
        }
    }
    PhoneState made;
    // The stored form has to match how it is read back: deviceIdentity expects the raw key,
    // personIdentity the seed.
    made.device = X25519::PrivateKey::generate().raw().view().toByteArray();
    made.person = Ed25519::PrivateKey::generate().seed().view().toByteArray();
    made.born = now;
    made.owner = QStringLiteral("Właściciel");
    std::filesystem::create_directories(folder);
    made.save(folder);
    return made;
}

void PhoneState::save(const std::filesystem::path& folder) const
{
    PrivateFile::write(Json::encode(*this), fileIn(folder));
}

std::filesystem::path PhoneState::macCardFile(const std::filesystem::path& folder)
{
    return folder / "mac.json";
}

DeviceIdentity PhoneState::deviceIdentity() const
{
    return DeviceIdentity{X25519::PrivateKey::fromRaw(device)};
}

PersonIdentity PhoneState::personIdentity() const
{
    return PersonIdentity{Ed25519::PrivateKey::fromSeed(person), born};
}

const BoxKeys& PhoneState::mailbox()
{
    if (!box)
        box = BoxKeys::generate();
    return *box;
}

} // namespace plivok
