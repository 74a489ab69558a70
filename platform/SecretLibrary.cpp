/*
 * Fills a table of function pointers from libsecret at run time. The first SecretLibrary::get()
 * runs bound(), which opens the library and looks up each symbol by name; later calls return the
 * same table. A LibraryError on the way surfaces as KeychainError, the type the keyring code
 * already handles.
 */
#include "platform/SecretLibrary.h"

#include "platform/Keychain.h"
#include "platform/SharedLibrary.h"

namespace plivok {

namespace {

SecretLibrary bound()
{
    // Its own dependencies, GObject and GIO among them, come with it and are searched as well.
    const SharedLibrary library{"libsecret-1.so.0"};
    // Value-initialised, so a member without a bind() line below stays null. The compiler cannot
    // check the symbol strings against the members, so each pair has to be kept in step by hand.
    SecretLibrary secret{};
    library.bind(secret.service_get_type, "secret_service_get_type");
    library.bind(secret.service_open_sync, "secret_service_open_sync");
    library.bind(secret.service_search_sync, "secret_service_search_sync");
    library.bind(secret.collection_for_alias_sync, "secret_collection_for_alias_sync");
    library.bind(secret.collection_get_locked, "secret_collection_get_locked");
    library.bind(secret.item_get_locked, "secret_item_get_locked");
    library.bind(secret.item_load_secret_sync, "secret_item_load_secret_sync");
    library.bind(secret.item_get_secret, "secret_item_get_secret");
    library.bind(secret.item_set_secret_sync, "secret_item_set_secret_sync");
    library.bind(secret.item_create_sync, "secret_item_create_sync");
    library.bind(secret.item_delete_sync, "secret_item_delete_sync");
    library.bind(secret.item_get_attributes, "secret_item_get_attributes");
    library.bind(secret.value_new, "secret_value_new");
    library.bind(secret.value_get, "secret_value_get");
    library.bind(secret.value_unref, "secret_value_unref");
    library.bind(secret.error_get_quark, "secret_error_get_quark");
    library.bind(secret.object_unref, "g_object_unref");
    library.bind(secret.dbus_error_quark, "g_dbus_error_quark");
    library.bind(secret.dbus_error_is_remote_error, "g_dbus_error_is_remote_error");
    library.bind(secret.dbus_error_get_remote_error, "g_dbus_error_get_remote_error");
    return secret;
}

} // namespace

// The local static is initialised once even when several threads arrive together; the others wait
// for it.
const SecretLibrary& SecretLibrary::get()
{
    // A failure leaves it unmade, and the next use tries again.
    static const SecretLibrary secret = [] {
        try {
            return bound();
        } catch (const LibraryError& error) {
            throw KeychainError(KeychainError::Case::unavailable, std::string("no libsecret: ") + error.what());
        }
    }();
    return secret;
}

} // namespace plivok
