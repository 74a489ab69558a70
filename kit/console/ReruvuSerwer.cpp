#include "kit/console/ReruvuSerwer.h"

namespace plivok {

QByteArray ReruvuSerwer::toJson() const
{
    // "/" occurs only inside the strings here, where "\/" means the same character.
    return Json::encode(*this).replace("/", "\\/");
}

std::optional<ReruvuSerwer> ReruvuSerwer::fromJson(QByteArrayView text)
{
    try {
        return Json::decode<ReruvuSerwer>(text);
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

} // namespace plivok
