#pragma once

#include "kit/model/RelayAccount.h"
#include "kit/relay/ActiveShare.h"
#include "kit/relay/ShareKey.h"
#include "platform/SecretStore.h"

#include <QString>

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace plivok {

/// The web shares made on this device: the relay account and each share's key and password in the
/// secret store, the list of live shares in "shares.json" of the container, and a working folder per
/// share. Takes no lock: callers serialise their read-change-save cycles. The calls block on the disk
/// and the keyring; the main thread makes them through offThread.
class RelayStore {
public:
    /// `secrets` must outlive the store.
    RelayStore(std::filesystem::path container, SecretStore& secrets);

    [[nodiscard]] const std::filesystem::path& container() const { return container_; }

    [[nodiscard]] std::optional<RelayAccount> loadAccount() const;
    /// Nothing when absent or malformed; a store that cannot answer throws.
    [[nodiscard]] std::optional<RelayAccount> loadAccountChecked() const;
    void saveAccount(const RelayAccount& account);
    void deleteAccount();

    void saveKey(const ShareKey& key, const QString& share);
    [[nodiscard]] std::optional<ShareKey> key(const QString& share) const;
    /// Removes the share's key and password.
    void forget(const QString& share);
    void savePassword(const QString& password, const QString& share);
    [[nodiscard]] std::optional<QString> password(const QString& share) const;
    void deletePassword(const QString& share);

    /// The saved list; empty when there is none. A list that reads but does not decode is renamed aside
    /// ("shares.json.broken-<UTC time>") before anything replaces it, so no share is lost unseen. One that
    /// is there but cannot be read now (no right to read it, an I/O error) gives an empty list and stays
    /// where it is, and saveShares() refuses to replace it until a later load has read it.
    [[nodiscard]] std::vector<ActiveShare> loadShares() const;
    /// Replaces the list as a whole, atomically and owner-only. Throws PrivateFileError, or
    /// std::filesystem::filesystem_error when an unreadable list could not be set aside, or when the list
    /// that is there cannot be read now or could not be read by the last load.
    void saveShares(const std::vector<ActiveShare>& shares) const;

    /// The share's working folder, made when missing. Refuses, with a file error, any id but ASCII
    /// letters, digits, "-" and "_", so no path outside the container is ever formed.
    [[nodiscard]] std::filesystem::path shareFolder(const QString& share) const;

    [[nodiscard]] std::filesystem::path sharesFile() const { return container_ / "shares.json"; }

private:
    /// Moves a list that does not decode out of the way; false when there is none or it reads. Throws
    /// when the list cannot be read now, so nothing replaces it.
    bool setAsideUnreadable() const;

    std::filesystem::path container_;
    SecretStore& secrets_;
    /// Why the last load could not read a list that is there; empty once a load has read it or found none.
    mutable std::error_code unread_;
};

} // namespace plivok
