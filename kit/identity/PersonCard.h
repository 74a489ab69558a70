#pragma once

#include "base/Json.h"
#include "base/UrlText.h"
#include "kit/identity/DeviceKind.h"
#include "kit/identity/KeyBytes.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace plivok {

/// Which devices belong to a person, as the person key signed it. Only SignedPersonCard::verify
/// makes one from received bytes.
struct PersonCard {
    static constexpr std::size_t maxDevices = 8;

    struct Device {
        Key32 pub{};
        DeviceKind kind = DeviceKind::iphone;
        std::optional<UrlText> server;
        std::optional<QString> box;

        [[nodiscard]] bool canReceive() const { return server && box; }
        friend bool operator==(const Device&, const Device&) = default;
    };

    /// The card as it is written and signed; reading it checks types and device entries only.
    struct Wire {
        std::int64_t v = 1;
        QString person;
        std::int64_t seq = 0;
        std::int64_t at = 0;
        std::int64_t born = 0;
        QString name;
        std::optional<QString> handle;
        std::vector<Device> devices;
        QString main;

        static auto json()
        {
            return Json::fields(Json::field("v", &Wire::v), Json::field("person", &Wire::person),
                                Json::field("seq", &Wire::seq), Json::field("at", &Wire::at),
                                Json::field("born", &Wire::born), Json::field("name", &Wire::name),
                                Json::field("handle", &Wire::handle), Json::field("devices", &Wire::devices),
                                Json::field("main", &Wire::main));
        }
    };

    Key32 person{};
    std::int64_t seq = 0;
    std::int64_t at = 0;
    std::int64_t born = 0;
    QString name;
    std::optional<QString> handle;
    std::vector<Device> devices;
    Key32 main{};

    /// Compact, keys sorted, "/" unescaped: the bytes a maker signs. Empty when it cannot be written.
    [[nodiscard]] QByteArray canonicalJSON() const;
    [[nodiscard]] Wire wire() const;

    friend bool operator==(const PersonCard&, const PersonCard&) = default;
};

/// Reading refuses a bad key, a server that fails the server rule, and a server without a box or the
/// other way round, with JsonError.
template <>
struct Json::Codec<PersonCard::Device> {
    static PersonCard::Device read(const Value& value, Reader& reader);
    static Value write(const PersonCard::Device& device, const Writer& writer);
};

} // namespace plivok
