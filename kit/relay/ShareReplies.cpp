/*
 * Turns the relay's health reply into the set of optional features it offers. fromHealth starts
 * from the defaults and overwrites them member by member, so one malformed member does not spoil
 * the others. The two helpers report no error: a wrong type reads as an empty list or as false.
 */
#include "kit/relay/ShareReplies.h"

#include "kit/relay/RelayRequest.h"

#include <algorithm>

namespace plivok {

namespace {

/// The known values of an array of integers, ascending and without repeats; empty when the member is
/// absent or not such an array.
template <class T>
std::vector<T> knownValues(const Json::Value& reply, const char* member, std::optional<T> (*known)(std::int64_t))
{
    std::vector<T> found;
    const auto list = reply.find(member);
    if (list == reply.end() || !list->is_array())
        return found;
    // One item that is not an integer discards the whole list, while an integer that `known` does
    // not recognise is merely skipped below.
    for (const auto& item : *list)
        if (!item.is_number_integer())
            return {};
    for (const auto& item : *list) {
        if (const auto value = known(item.get<std::int64_t>()))
            found.push_back(*value);
    }
    std::ranges::sort(found);
    // Only adjacent repeats are found, so the sort has to come first.
    const auto [first, last] = std::ranges::unique(found);
    found.erase(first, last);
    return found;
}

bool flag(const Json::Value& reply, const char* member)
{
    const auto found = reply.find(member);
    return found != reply.end() && found->is_boolean() && found->get<bool>();
}

} // namespace

bool ServerExtras::fiveMinutesAfterUpload() const
{
    return afterUpload && std::ranges::find(ttls, ShareTTL::fiveMinutes) != ttls.end();
}

ServerExtras ServerExtras::fromHealth(QByteArrayView body)
{
    ServerExtras extras;
    const auto reply = RelayRequest::object(body);
    if (!reply)
        return extras;
    // An empty result leaves the default lifetimes in place.
    if (auto ttls = knownValues<ShareTTL>(*reply, "ttls", &Lifetimes::shareTTL); !ttls.empty())
        extras.ttls = std::move(ttls);
    if (flag(*reply, "link"))
        extras.linkTTLs = knownValues<LinkTTL>(*reply, "link_ttls", &Lifetimes::linkTTL);
    // A relay that claims links but lists no usable lifetime for them counts as offering none.
    extras.link = !extras.linkTTLs.empty();
    extras.password = flag(*reply, "password");
    extras.ask = flag(*reply, "ask");
    extras.opens = flag(*reply, "opens");
    extras.afterUpload = flag(*reply, "after_upload");
    return extras;
}

} // namespace plivok
