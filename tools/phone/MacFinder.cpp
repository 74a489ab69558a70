/*
 * Browses DNS-SD for the Mac's listener and turns its advertisement into endpoints to connect to.
 * find polls the browser's list, lets matches choose the service and endpoints convert its
 * addresses.
 */
#include "tools/phone/MacFinder.h"

#include "kit/link/Pairing.h"
#include "kit/link/PlivService.h"
#include "platform/Browser.h"

#include <chrono>
#include <stdexcept>

namespace plivok::MacFinder {

namespace {

QString txtKey(std::string_view key)
{
    return QString::fromLatin1(key.data(), qsizetype(key.size()));
}

} // namespace

bool matches(const FoundService& service, const PairingLink& link)
{
    const auto value = [&](std::string_view key) -> std::optional<QByteArray> {
        const auto found = service.txt.find(txtKey(key));
        if (found == service.txt.end())
            return std::nullopt;
        return found->second;
    };
    // A link that names its Mac is decided here alone: a record without that entry compares
    // unequal, and neither key id nor name is tried.
    if (link.macID)
        return value(PlivService::txtMac) == link.macID->toLatin1();
    if (value(PlivService::txtID) == Pairing::keyID(link.key).toLatin1())
        return true;
    // A Mac advertises the key id of its first-generation key only, so a device's own key never shows
    // in the record; the Mac is then known by the name it advertises under, which the link carries.
    return link.deviceID && service.name == link.macName;
}

std::vector<Uplink::Endpoint> endpoints(const FoundService& service)
{
    std::vector<Uplink::Endpoint> out;
    for (const auto& address : service.addresses) {
        QString text = address.address;
        // A link-local address is ambiguous without its interface: fe80::1 on interface 4 becomes
        // fe80::1%4.
        if (text.startsWith(QStringLiteral("fe80"), Qt::CaseInsensitive) && address.interfaceIndex > 0)
            text += u'%' + QString::number(address.interfaceIndex);
        out.push_back(Uplink::Endpoint{text, service.port});
    }
    return out;
}

Task<std::vector<Uplink::Endpoint>> find(Clock& clock, PairingLink link, Duration timeout)
{
    // The change callback does nothing because the loop below reads the whole list itself.
    Browser browser{clock, txtKey(PlivService::serviceType), [](Browser::Change, const FoundService&) {}};
    const auto until = clock.uptime() + timeout;
    for (;;) {
        if (browser.state() == Browser::State::failed)
            throw std::runtime_error("DNS-SD browsing failed: " + browser.problem().toStdString());
        // A matching service without addresses is passed over and looked at again in the next
        // round.
        for (const auto& service : browser.services())
            if (matches(service, link) && !service.addresses.empty())
                co_return endpoints(service);
        // Tested after looking, so even a zero timeout checks the list once.
        if (clock.uptime() >= until)
            co_return std::vector<Uplink::Endpoint>{};
        co_await clock.sleep(std::chrono::milliseconds{100});
    }
}

} // namespace plivok::MacFinder
