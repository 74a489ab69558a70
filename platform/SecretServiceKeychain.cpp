// GLib's headers use `signals` as a name, which Qt takes for a keyword: they come first.
#include "platform/SecretLibrary.h"

#include "platform/SecretServiceKeychain.h"

#include <memory>

namespace plivok {

namespace {

// With SECRET_SCHEMA_NONE the schema's name is matched along with the attributes, so another
// program's items with the same attribute values are not found. The entry with a null name ends
// the list.
const SecretSchema schema = {
    "pl.vesmarick.Plivok",
    SECRET_SCHEMA_NONE,
    {
        {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"group", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
    },
};

template <class T, auto Free>
struct Deleter {
    void operator()(T* p) const
    {
        if (p)
            Free(p);
    }
};
template <class T, auto Free>
using Owned = std::unique_ptr<T, Deleter<T, Free>>;

const SecretLibrary& secret()
{
    return SecretLibrary::get();
}

// Deleter takes its function as a template argument, which must be a constant, while the address
// of object_unref is known only at run time; hence this wrapper.
void unrefObject(gpointer object)
{
    secret().object_unref(object);
}
void unrefValue(SecretValue* value)
{
    secret().value_unref(value);
}
/// What a search gives: the checked cast of libsecret's macro, without the check.
SecretItem* itemOf(gpointer data)
{
    return static_cast<SecretItem*>(data);
}
// Drops the reference on each item and frees the list nodes, so pointers from itemOf() hold good
// just as long as their Items.
void freeItems(GList* items)
{
    g_list_free_full(items, unrefObject);
}

using Error = Owned<GError, g_error_free>;
using Attributes = Owned<GHashTable, g_hash_table_unref>;
using Items = Owned<GList, freeItems>;
using Value = Owned<SecretValue, unrefValue>;
template <class T>
using Object = Owned<T, unrefObject>;

// Tries libsecret's own error domain first, then the error name sent by the remote side, then
// GIO's D-Bus codes. Whatever matches none becomes `unavailable`, the one reason that makes
// withConnection() reconnect, so a new mapping here also changes what is retried.
KeychainError::Case caseOf(const GError* error)
{
    if (error->domain == secret().error_get_quark()) {
        if (error->code == SECRET_ERROR_IS_LOCKED)
            return KeychainError::Case::locked;
        if (error->code == SECRET_ERROR_PROTOCOL)
            return KeychainError::Case::decode;
        return KeychainError::Case::unavailable;
    }
    if (secret().dbus_error_is_remote_error(error)) {
        const Owned<gchar, g_free> name{secret().dbus_error_get_remote_error(error)};
        const std::string_view remote = name.get();
        if (remote == "org.freedesktop.Secret.Error.IsLocked")
            return KeychainError::Case::locked;
        if (remote == "org.freedesktop.DBus.Error.AccessDenied" || remote == "org.freedesktop.DBus.Error.AuthFailed")
            return KeychainError::Case::denied;
    }
    if (error->domain == secret().dbus_error_quark()
        && (error->code == G_DBUS_ERROR_ACCESS_DENIED || error->code == G_DBUS_ERROR_AUTH_FAILED))
        return KeychainError::Case::denied;
    return KeychainError::Case::unavailable;
}

// Takes ownership of `raw`, which may be null when a call failed without giving a reason; that
// counts as `unavailable`.
[[noreturn]] void fail(GError* raw, const char* doing)
{
    const Error error{raw};
    if (!error)
        throw KeychainError(KeychainError::Case::unavailable, std::string("the keyring refused to ") + doing);
    throw KeychainError(caseOf(error.get()), std::string("cannot ") + doing + " in the keyring: " + error->message);
}

std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

// A null `account` leaves that attribute out, so a search matches every account of the service and
// group. A missing group is written as an empty string rather than left out: otherwise a search
// without a group would also match items that have one.
Attributes attributesOf(const QString& service, const std::optional<QString>& group, const QString* account)
{
    Attributes attributes{g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free)};
    const auto put = [&](const char* name, const QString& value) {
        g_hash_table_insert(attributes.get(), g_strdup(name), g_strdup(utf8(value).c_str()));
    };
    put("service", service);
    put("group", group.value_or(QString()));
    if (account)
        put("account", *account);
    return attributes;
}

} // namespace

struct SecretServiceKeychain::Connection {
    Object<SecretService> service;

    static std::unique_ptr<Connection> open()
    {
        GError* error = nullptr;
        Object<SecretService> service{secret().service_open_sync(secret().service_get_type(), nullptr,
                                                                 SECRET_SERVICE_OPEN_SESSION, nullptr, &error)};
        if (!service)
            fail(error, "connect");
        return std::unique_ptr<Connection>(new Connection{std::move(service)});
    }

    /// Every item with these attributes; a locked one ends the search, since its value cannot be told.
    Items search(GHashTable* attributes) const
    {
        GError* error = nullptr;
        // Without SECRET_SEARCH_ALL only one match would come back, and store() and erase() need
        // the duplicates too. An empty result is a null list, so failure is told by `error` and
        // not by the list.
        Items items{
            secret().service_search_sync(service.get(), &schema, attributes, SECRET_SEARCH_ALL, nullptr, &error)};
        if (error)
            fail(error, "search");
        for (GList* at = items.get(); at; at = at->next)
            if (secret().item_get_locked(itemOf(at->data)))
                throw KeychainError(KeychainError::Case::locked, "a keyring item is locked");
        return items;
    }

    /// The default collection, or nothing where there is none.
    Object<SecretCollection> collection() const
    {
        GError* error = nullptr;
        Object<SecretCollection> found{secret().collection_for_alias_sync(service.get(), SECRET_COLLECTION_DEFAULT,
                                                                          SECRET_COLLECTION_NONE, nullptr, &error)};
        if (error)
            fail(error, "find the default collection");
        return found;
    }

    /// Where nothing was found, a locked collection may still hold it.
    void confirmAbsence() const
    {
        const auto found = collection();
        if (found && secret().collection_get_locked(found.get()))
            throw KeychainError(KeychainError::Case::locked, "the keyring is locked");
    }
};

SecretServiceKeychain::SecretServiceKeychain() = default;
SecretServiceKeychain::~SecretServiceKeychain() = default;

// Runs `work` on the kept connection, opening it if needed, and holds the lock throughout. `work`
// may run twice, so it has to start from a new search each time, and it must not call find() or
// its siblings, which take the same lock. Example: one call opens a connection, the service
// restarts, and the next call fails with `unavailable`, reconnects and runs again.
template <class Work>
auto SecretServiceKeychain::withConnection(Work work) const
{
    const std::lock_guard hold(lock_);
    const bool fresh = !connection_;
    if (fresh)
        connection_ = Connection::open();
    try {
        return work(*connection_);
    } catch (const KeychainError& error) {
        // A connection opened just now gets no second try. `locked`, `denied` and `decode` are
        // taken as the service's answer and pass on with the connection kept; `unavailable` drops
        // it, so that the next call opens another.
        if (fresh || error.reason() != KeychainError::Case::unavailable) {
            if (error.reason() == KeychainError::Case::unavailable)
                connection_.reset();
            throw;
        }
    }
    // The service may have restarted since this connection was made: once more on a new one.
    connection_.reset();
    connection_ = Connection::open();
    try {
        return work(*connection_);
    } catch (const KeychainError& error) {
        if (error.reason() == KeychainError::Case::unavailable)
            connection_.reset();
        throw;
    }
}

std::optional<QByteArray> SecretServiceKeychain::find(const KeychainItem& item) const
{
    return withConnection([&](const Connection& connection) -> std::optional<QByteArray> {
        const auto attributes = attributesOf(item.service, item.group, &item.account);
        const auto items = connection.search(attributes.get());
        if (!items) {
            connection.confirmAbsence();
            return std::nullopt;
        }
        auto* first = itemOf(items->data);
        GError* error = nullptr;
        // The search asked for no secret values, so the item has to load its own before
        // item_get_secret can give one.
        if (!secret().item_load_secret_sync(first, nullptr, &error))
            fail(error, "read a secret");
        const Value value{secret().item_get_secret(first)};
        if (!value)
            throw KeychainError(KeychainError::Case::decode, "the keyring gave no secret");
        gsize length = 0;
        const gchar* bytes = secret().value_get(value.get(), &length);
        // Copied by length, so zero bytes within a secret survive, and before `value` drops its
        // reference.
        return QByteArray(bytes, qsizetype(length));
    });
}

void SecretServiceKeychain::store(const KeychainItem& item, const QByteArray& bytes)
{
    withConnection([&](const Connection& connection) {
        const auto attributes = attributesOf(item.service, item.group, &item.account);
        const auto items = connection.search(attributes.get());
        const Value value{secret().value_new(bytes.constData(), bytes.size(), "application/octet-stream")};
        GError* error = nullptr;
        // The first match gets its new value before the extras go, so a failed write leaves the
        // old items alone. With three matches, one is rewritten and two are deleted; a failed
        // deletion is ignored, as the new value is already stored.
        if (items) {
            if (!secret().item_set_secret_sync(itemOf(items->data), value.get(), nullptr, &error))
                fail(error, "replace a secret");
            for (GList* extra = items->next; extra; extra = extra->next)
                secret().item_delete_sync(itemOf(extra->data), nullptr, nullptr); // one item a name
            return;
        }
        const auto collection = connection.collection();
        if (!collection)
            throw KeychainError(KeychainError::Case::unavailable, "the keyring has no default collection");
        // Adding to a locked collection could bring up an unlock prompt; this reports `locked`
        // instead.
        if (secret().collection_get_locked(collection.get()))
            throw KeychainError(KeychainError::Case::locked, "the keyring is locked");
        const auto label = "Plivok: " + utf8(item.account);
        // SECRET_ITEM_CREATE_REPLACE covers an item with the same attributes that another process
        // added since the search.
        const Object<SecretItem> made{secret().item_create_sync(collection.get(), &schema, attributes.get(),
                                                                label.c_str(), value.get(), SECRET_ITEM_CREATE_REPLACE,
                                                                nullptr, &error)};
        if (!made)
            fail(error, "add a secret");
    });
}

// Removes the duplicates too and stops at the first failure. What was deleted by then stays
// deleted; a second run by withConnection() searches again and meets just the rest.
void SecretServiceKeychain::erase(const KeychainItem& item)
{
    withConnection([&](const Connection& connection) {
        const auto attributes = attributesOf(item.service, item.group, &item.account);
        const auto items = connection.search(attributes.get());
        for (GList* at = items.get(); at; at = at->next) {
            GError* error = nullptr;
            if (!secret().item_delete_sync(itemOf(at->data), nullptr, &error))
                fail(error, "remove a secret");
        }
    });
}

// When the search finds nothing, confirmAbsence() turns a locked collection into `locked` rather
// than an empty list. Items without an account are skipped, and an account held by two items
// appears twice.
std::vector<QString> SecretServiceKeychain::accounts(const QString& service, const std::optional<QString>& group) const
{
    return withConnection([&](const Connection& connection) {
        const auto attributes = attributesOf(service, group, nullptr);
        const auto items = connection.search(attributes.get());
        if (!items)
            connection.confirmAbsence();
        std::vector<QString> found;
        for (GList* at = items.get(); at; at = at->next) {
            const Attributes about{secret().item_get_attributes(itemOf(at->data))};
            const auto* account =
                about ? static_cast<const char*>(g_hash_table_lookup(about.get(), "account")) : nullptr;
            if (account)
                found.push_back(QString::fromUtf8(account));
        }
        return found;
    });
}

// Uses a connection of its own, so it needs no instance and no lock. A KeychainError for whatever
// reason, a missing libsecret included, reads as false.
bool SecretServiceKeychain::present()
{
    try {
        const auto connection = Connection::open();
        return connection->collection() != nullptr;
    } catch (const KeychainError&) {
        return false;
    }
}

} // namespace plivok
