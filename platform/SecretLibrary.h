#pragma once

// GLib's headers use `signals` as a name, which Qt takes for a keyword: they come first.
#include <libsecret/secret.h>

namespace plivok {

/// The functions of libsecret, and of the GObject and GIO libraries it brings, that the keyring store
/// calls, from the library opened at the keyring's first use. An installation that keeps its secrets
/// in files never loads them.
struct SecretLibrary {
    /// libsecret, opened once for the process. Throws KeychainError (unavailable) when it cannot be.
    [[nodiscard]] static const SecretLibrary& get();

    decltype(&::secret_service_get_type) service_get_type;
    decltype(&::secret_service_open_sync) service_open_sync;
    decltype(&::secret_service_search_sync) service_search_sync;
    decltype(&::secret_collection_for_alias_sync) collection_for_alias_sync;
    decltype(&::secret_collection_get_locked) collection_get_locked;
    decltype(&::secret_item_get_locked) item_get_locked;
    decltype(&::secret_item_load_secret_sync) item_load_secret_sync;
    decltype(&::secret_item_get_secret) item_get_secret;
    decltype(&::secret_item_set_secret_sync) item_set_secret_sync;
    decltype(&::secret_item_create_sync) item_create_sync;
    decltype(&::secret_item_delete_sync) item_delete_sync;
    decltype(&::secret_item_get_attributes) item_get_attributes;
    decltype(&::secret_value_new) value_new;
    decltype(&::secret_value_get) value_get;
    decltype(&::secret_value_unref) value_unref;
    decltype(&::secret_error_get_quark) error_get_quark;
    decltype(&::g_object_unref) object_unref;
    decltype(&::g_dbus_error_quark) dbus_error_quark;
    decltype(&::g_dbus_error_is_remote_error) dbus_error_is_remote_error;
    decltype(&::g_dbus_error_get_remote_error) dbus_error_get_remote_error;
};

} // namespace plivok
