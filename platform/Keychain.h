#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace plivok {

class Folders;
class Settings;

/// The keychain could not answer. Never used for "no such item": a locked or vanished keychain must not
/// look empty, or keys get replaced.
class KeychainError : public std::runtime_error {
public:
    enum class Case {
        locked,      ///< the collection is locked; the owner has to unlock it
        unavailable, ///< no keychain answers, or it has no collection to keep items in
        denied,      ///< the keychain or the file system refused access
        decode,      ///< the keychain answered with something that is not a secret
        io,          ///< reading or writing the secret files failed
    };

    KeychainError(Case reason, const std::string& what) : std::runtime_error(what), reason_(reason) {}
    [[nodiscard]] Case reason() const { return reason_; }

private:
    Case reason_;
};

/// The start could not settle which keychain this installation uses. The owner has to mend it; until
/// then no key can be read or written.
class KeychainChoiceError : public KeychainError {
public:
    enum class Choice {
        lost,       ///< the record went with a broken settings file and no keyring answers
        unrecorded, ///< the choice could not be written to the settings
        unknown,    ///< the record names neither "keyring" nor "file"
        unlisted,   ///< the secret files' folder cannot be listed
    };

    KeychainChoiceError(Choice choice, Case reason, const std::string& what)
        : KeychainError(reason, what), choice_(choice)
    {
    }
    [[nodiscard]] Choice choice() const { return choice_; }

private:
    Choice choice_;
};

/// Where one secret lives. Items with and without a group are different items, as are items of
/// different services; an empty group is no group.
struct KeychainItem {
    QString service;
    QString account;
    std::optional<QString> group;
};

/// The place where this installation keeps secrets of every service: the desktop's Secret Service, or
/// owner-only files where the first start found none. Values are raw bytes, kept exactly.
///
/// Every call blocks until the keychain has answered and may be made from any thread; the main thread
/// makes them through offThread.
class Keychain {
public:
    virtual ~Keychain() = default;

    /// The value, or nothing when there is no such item.
    [[nodiscard]] virtual std::optional<QByteArray> find(const KeychainItem& item) const = 0;
    /// Creates the item or replaces its value in place; after a failure the old value stays.
    virtual void store(const KeychainItem& item, const QByteArray& value) = 0;
    /// Removes the item; one that is not there is no failure.
    virtual void erase(const KeychainItem& item) = 0;
    /// The accounts of every item of `service` in `group`, in no particular order.
    [[nodiscard]] virtual std::vector<QString> accounts(const QString& service,
                                                        const std::optional<QString>& group) const = 0;

    /// The keychain of this installation. The first start takes the Secret Service when one answers
    /// with a collection, else the files in Folders::secrets(), and records the choice as "secretStore"
    /// ("keyring" or "file"). Later starts take what is recorded, even when it does not answer. Secret
    /// files left by an earlier start count as "file" chosen, should the record have been lost. It may
    /// wait for the session bus, so it runs once at start, before the interface is up. Throws
    /// KeychainChoiceError when it cannot tell.
    static std::shared_ptr<Keychain> forInstallation(Settings& settings, const Folders& folders);
};

/// The keychain of a start that could not settle which one to use: every call fails with that reason,
/// so whatever needs a key waits for one, and nothing takes the failure for "no key" and makes new ones.
class UnsettledKeychain final : public Keychain {
public:
    explicit UnsettledKeychain(KeychainChoiceError why) : why_(std::move(why)) {}

    [[nodiscard]] const KeychainChoiceError& why() const { return why_; }

    [[nodiscard]] std::optional<QByteArray> find(const KeychainItem&) const override { throw why_; }
    void store(const KeychainItem&, const QByteArray&) override { throw why_; }
    void erase(const KeychainItem&) override { throw why_; }
    [[nodiscard]] std::vector<QString> accounts(const QString&, const std::optional<QString>&) const override
    {
        throw why_;
    }

private:
    KeychainChoiceError why_;
};

} // namespace plivok
