#include "platform/DiscoveryError.h"

namespace plivok {
namespace {

const char* whatOf(DiscoveryError::Kind kind)
{
    switch (kind) {
    case DiscoveryError::Kind::badType:
        return "not a service type";
    case DiscoveryError::Kind::badName:
        return "not a service name";
    case DiscoveryError::Kind::badTxt:
        return "not a TXT record";
    }
    return "discovery error";
}

} // namespace

DiscoveryError::DiscoveryError(Kind kind) : std::runtime_error(whatOf(kind)), kind_(kind) {}

} // namespace plivok
