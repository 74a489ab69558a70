/*
 * Keeps relay secrets in the secret store, under names built from the share id, and the list of
 * shares in one JSON file. loadShares and saveShares work as a pair through unread_: a load that
 * finds the list temporarily unreadable records why, and saving is then refused until a later load
 * clears it. Both use setAsideUnreadable, which renames a damaged list before a new one can take
 * its place.
 */
#include "kit/relay/RelayStore.h"

#include "base/Log.h"
#include "base/PrivateFile.h"
#include "base/Text.h"
#include "platform/Folders.h"

#include <QDateTime>
#include <QStringDecoder>

#include <cerrno>
#include <system_error>

namespace plivok {

namespace {

namespace fs = std::filesystem;

constexpr Log log{"przekaznik"};

// Shared by reading and writing, so dates are stored and read back in the same unit.
const Json::Options& listOptions()
{
    static const Json::Options options{.dates = Json::Dates::unixSeconds};
    return options;
}

QString keyName(const QString& share)
{
    return QStringLiteral("relay.key.") + share;
}

QString passwordName(const QString& share)
{
    return QStringLiteral("relay.password.") + share;
}

// Absent and malformed accounts look the same to the caller.
std::optional<RelayAccount> accountOf(const std::optional<QByteArray>& stored)
{
    if (!stored)
        return std::nullopt;
    try {
        return Json::decode<RelayAccount>(*stored);
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

std::optional<std::vector<ActiveShare>> sharesOf(const QByteArray& bytes)
{
    try {
        return Json::decode<std::vector<ActiveShare>>(bytes, listOptions());
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

} // namespace

RelayStore::RelayStore(fs::path container, SecretStore& secrets) : container_(std::move(container)), secrets_(secrets)
{
}

std::optional<RelayAccount> RelayStore::loadAccount() const
{
    return accountOf(secrets_.read(QStringLiteral("relay.account")));
}

std::optional<RelayAccount> RelayStore::loadAccountChecked() const
{
    return accountOf(secrets_.load(QStringLiteral("relay.account")));
}

void RelayStore::saveAccount(const RelayAccount& account)
{
    secrets_.write(Json::encode(account), QStringLiteral("relay.account"));
}

void RelayStore::deleteAccount()
{
    secrets_.remove(QStringLiteral("relay.account"));
}

void RelayStore::saveKey(const ShareKey& key, const QString& share)
{
    secrets_.write(key.view().toByteArray(), keyName(share));
}

std::optional<ShareKey> RelayStore::key(const QString& share) const
{
    const auto stored = secrets_.read(keyName(share));
    // A stored value that is not exactly 32 bytes counts as no key.
    return stored ? ShareKey::from(*stored) : std::nullopt;
}

// The share's folder and its entry in the list are left alone.
void RelayStore::forget(const QString& share)
{
    secrets_.remove(keyName(share));
    secrets_.remove(passwordName(share));
}

void RelayStore::savePassword(const QString& password, const QString& share)
{
    secrets_.write(password.toUtf8(), passwordName(share));
}

std::optional<QString> RelayStore::password(const QString& share) const
{
    const auto stored = secrets_.read(passwordName(share));
    if (!stored)
        return std::nullopt;
    // Stateless makes a sequence cut off at the end count as an error instead of being held back
    // for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Naming QString here matters: decode() returns a lazy object, and with `auto` nothing would
    // have been decoded yet when hasError() is asked.
    QString text = utf8.decode(*stored);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

void RelayStore::deletePassword(const QString& share)
{
    secrets_.remove(passwordName(share));
}

bool RelayStore::setAsideUnreadable() const
{
    const fs::path file = sharesFile();
    std::error_code why;
    const auto bytes = PrivateFile::read(file, why);
    if (!bytes && why == std::errc::no_such_file_or_directory)
        return false;
    // A passing read failure says nothing about the content, so a list that may be good is not
    // renamed.
    if (!bytes && PrivateFile::unreadableNow(why))
        throw fs::filesystem_error("shares list cannot be read now", file, why);
    if (bytes && sharesOf(*bytes))
        return false;
    // The stamp is in whole seconds, so two lists set aside within the same second get the same
    // name.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    fs::path aside = file;
    aside += ".broken-" + stamp.toStdString();
    PrivateFile::publishNoReplace(file, aside);
    log.warning("Lista udostępnień była nieczytelna; odłożono ją jako %1", QString::fromStdString(aside.filename()));
    return true;
}

// Although const, this changes unread_ and may rename the file, so it counts as a write when
// callers serialise.
std::vector<ActiveShare> RelayStore::loadShares() const
{
    std::error_code why;
    const auto bytes = PrivateFile::read(sharesFile(), why);
    if (bytes)
        if (auto shares = sharesOf(*bytes)) {
            unread_.clear();
            return *std::move(shares);
        }
    if (!bytes && why == std::errc::no_such_file_or_directory) {
        unread_.clear();
        return {};
    }
    if (!bytes && PrivateFile::unreadableNow(why)) {
        // The list is there but cannot be read now: it stays as it is, and is not written over until
        // it has been read.
        unread_ = why;
        log.error("Nie można teraz odczytać listy udostępnień: %1", QString::fromStdString(why.message()));
        return {};
    }
    unread_.clear();
    try {
        // A failure here is only logged, yet the list is still protected: saveShares repeats the
        // step and lets the exception out before writing.
        setAsideUnreadable();
    } catch (const std::exception& error) {
        log.error("Nie udało się odłożyć nieczytelnej listy udostępnień: %1", QString::fromUtf8(error.what()));
    }
    return {};
}

void RelayStore::saveShares(const std::vector<ActiveShare>& shares) const
{
    // Suppose a load failed for lack of rights and gave an empty list, the caller added one share,
    // and the file has since become readable. setAsideUnreadable would find nothing wrong, and the
    // write would replace the full list with that one share; this check stops it.
    if (unread_)
        throw fs::filesystem_error("shares list was not read", sharesFile(), unread_);
    setAsideUnreadable();
    PrivateFile::write(Json::encode(shares, listOptions()), sharesFile());
}

fs::path RelayStore::shareFolder(const QString& share) const
{
    // An empty id would name the common "shares" folder itself, and an id starting with "/" would
    // make the path operator drop the container.
    if (share.isEmpty() || Text::hasNonIdentifierCharacters(share))
        throw fs::filesystem_error("share folder", std::error_code(ENOENT, std::generic_category()));
    return Folders::ensurePrivate(container_ / "shares" / share.toStdString());
}

} // namespace plivok
