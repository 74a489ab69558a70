/*
 * Follows the services of one type by feeding Avahi's browse and resolve events into table_, which
 * reports to the owner. A running session starts one browser; each path that onBrowse announces
 * gets its own resolver, and onResolve passes on what that resolver learns. Losing the daemon or a
 * browse failure drops browser, resolvers and entries together, and the next running status starts
 * afresh. All Avahi objects here hang on the session's client and must be freed before it.
 */
#include "platform/Browser.h"

#include "base/Log.h"
#include "platform/DiscoveryError.h"

#include <avahi-client/lookup.h>
#include <avahi-common/domain.h>
#include <avahi-common/error.h>

#include <algorithm>
#include <array>

namespace plivok {
namespace {

constexpr Log log{"avahi"};

QList<QByteArray> stringsOf(AvahiStringList* list)
{
    // The strings are copied by length, since a TXT value may hold zero bytes and Avahi's list
    // lasts only for the callback. A null list gives an empty result.
    QList<QByteArray> strings;
    for (auto* item = list; item; item = avahi_string_list_get_next(item))
        strings.append(QByteArray(reinterpret_cast<const char*>(avahi_string_list_get_text(item)),
                                  qsizetype(avahi_string_list_get_size(item))));
    return strings;
}

} // namespace

Browser::Browser(Clock& clock, const QString& type, std::function<void(Change, const FoundService&)> changed,
                 std::function<void()> stateChanged)
    : type_(type.toUtf8()),
      stateChanged_(std::move(stateChanged)),
      table_(std::move(changed)),
      session_(clock, [this] { sessionChanged(); })
{
    // Checked before the session starts, so a bad type throws without ever connecting.
    if (!avahi_is_valid_service_type_strict(type_.constData()))
        throw DiscoveryError(DiscoveryError::Kind::badType);
    session_.start();
}

Browser::~Browser()
{
    // The table is not cleared here, so destruction reports no lost services. Resolvers and
    // browser are freed by hand because the session's client goes only after this body.
    stateChanged_ = nullptr;
    for (auto& [key, resolver] : std::exchange(resolvers_, {}))
        avahi_service_resolver_free(resolver);
    if (auto* browser = std::exchange(browser_, nullptr))
        avahi_service_browser_free(browser);
}

void Browser::sessionChanged()
{
    switch (session_.status()) {
    case AvahiSession::Status::running:
        // The browser outlives hostBusy, so a return to running must not make a second one.
        if (!browser_) {
            browser_ =
                avahi_service_browser_new(session_.client(), AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, type_.constData(),
                                          nullptr, AvahiLookupFlags(0), &Browser::onBrowse, this);
            if (!browser_)
                return fail(avahi_client_errno(session_.client()));
        }
        set(State::browsing);
        break;
    case AvahiSession::Status::hostBusy:
        break; // browsing goes on while the daemon registers its host name
    case AvahiSession::Status::connecting:
    case AvahiSession::Status::noBus:
        // The session still holds its old client during this call, so its objects can be freed
        // now.
        dropAll();
        problem_ = session_.problem();
        set(State::noDaemon);
        break;
    }
}

void Browser::onBrowse(AvahiServiceBrowser* browser, AvahiIfIndex interface, AvahiProtocol protocol,
                       AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
                       AvahiLookupResultFlags, void* opaque)
{
    auto* self = static_cast<Browser*>(opaque);
    if (browser != self->browser_)
        return;
    switch (event) {
    case AVAHI_BROWSER_NEW: {
        const QByteArray label(name);
        // The same name on interface 2 over IPv4 and over IPv6 gives two keys and two resolvers.
        // The resolver is also asked for an address of the path's own protocol.
        const Key key{label, interface, protocol};
        if (self->resolvers_.contains(key) || !self->table_.seen(label, {interface, protocol}))
            return;
        // The resolver stays, so that later changes of the record reach us too.
        auto* resolver = avahi_service_resolver_new(self->session_.client(), interface, protocol, name, type, domain,
                                                    protocol, AvahiLookupFlags(0), &Browser::onResolve, self);
        if (!resolver) {
            log.warning("Avahi: nie da się śledzić usługi (%1)",
                        QString::fromUtf8(avahi_strerror(avahi_client_errno(self->session_.client()))));
            // Takes back the path that seen has just entered, as nothing would ever resolve it.
            self->table_.lost(label, {interface, protocol});
            return;
        }
        self->resolvers_.emplace(key, resolver);
        break;
    }
    case AVAHI_BROWSER_REMOVE: {
        const QByteArray label(name);
        // There may be no resolver left, because onResolve drops one that fails; the table must
        // hear of the loss either way.
        if (const auto found = self->resolvers_.find({label, interface, protocol}); found != self->resolvers_.end()) {
            avahi_service_resolver_free(found->second);
            self->resolvers_.erase(found);
        }
        self->table_.lost(label, {interface, protocol});
        break;
    }
    case AVAHI_BROWSER_FAILURE:
        self->fail(avahi_client_errno(self->session_.client()));
        break;
    default:
        break;
    }
}

void Browser::onResolve(AvahiServiceResolver* resolver, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
                        const char*, const char*, const char*, const char* host, const AvahiAddress* address,
                        uint16_t port, AvahiStringList* txt, AvahiLookupResultFlags, void* opaque)
{
    auto* self = static_cast<Browser*>(opaque);
    // The map is keyed by path but the callback brings only the resolver, hence the search by
    // pointer. One that is no longer listed is ignored.
    const auto found = std::find_if(self->resolvers_.begin(), self->resolvers_.end(),
                                    [resolver](const auto& entry) { return entry.second == resolver; });
    if (found == self->resolvers_.end())
        return;
    // This copies the key: the erase below destroys the map's own, and the name is still needed
    // after it.
    const auto [name, interface, protocol] = found->first;
    // A result without an address is treated like a failure.
    if (event != AVAHI_RESOLVER_FOUND || !address) {
        // Avahi gives up on a resolver that fails; the service stays announced but says nothing more.
        avahi_service_resolver_free(resolver);
        self->resolvers_.erase(found);
        self->table_.unresolved(name, {interface, protocol});
        return;
    }
    // The interface index goes along with the address text, since a link-local IPv6 address means
    // nothing without it.
    std::array<char, AVAHI_ADDRESS_STR_MAX> text{};
    avahi_address_snprint(text.data(), text.size(), address);
    self->table_.resolved(name, {interface, protocol},
                          {QString::fromUtf8(host ? host : ""),
                           {QString::fromLatin1(text.data()), interface},
                           port,
                           Txt::read(stringsOf(txt))});
}

void Browser::dropAll()
{
    // The map is emptied before the resolvers are freed, and the table is cleared last, when no
    // Avahi object is left to add to it.
    for (auto& [key, resolver] : std::exchange(resolvers_, {}))
        avahi_service_resolver_free(resolver);
    if (auto* browser = std::exchange(browser_, nullptr))
        avahi_service_browser_free(browser);
    table_.clear();
}

// The browser is gone after this and no timer retries; only a later change of the session to
// running starts a new one.
void Browser::fail(int error)
{
    problem_ = QString::fromUtf8(avahi_strerror(error));
    log.error("Avahi: szukanie padło (%1)", problem_);
    dropAll();
    set(State::failed);
}

void Browser::set(State state)
{
    if (state == state_)
        return;
    state_ = state;
    if (stateChanged_)
        stateChanged_();
}

} // namespace plivok
