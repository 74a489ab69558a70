#include "platform/Keychain.h"

#include "base/Log.h"
#include "platform/FileKeychain.h"
#include "platform/Folders.h"
#include "platform/SecretServiceKeychain.h"
#include "platform/Settings.h"

#include <filesystem>

namespace plivok {

namespace {

constexpr Log log{"sejf"};

constexpr QStringView choiceKey = u"secretStore";
constexpr QStringView keyring = u"keyring";
constexpr QStringView files = u"file";

/// Secret files from an earlier start mean "file" was chosen, also when the record itself was lost. A folder
/// that cannot be listed tells nothing, so it is an error rather than "no files".
bool holdsSecretFiles(const std::filesystem::path& root)
{
    std::error_code error;
    auto entry = std::filesystem::recursive_directory_iterator(root, error);
    if (error == std::errc::no_such_file_or_directory)
        return false;
    for (; !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error))
        if (entry->is_regular_file(error))
            return true;
    if (error)
        throw KeychainChoiceError(KeychainChoiceError::Choice::unlisted, KeychainError::Case::io,
                                  "cannot list the secret files: " + error.message());
    return false;
}

} // namespace

std::shared_ptr<Keychain> Keychain::forInstallation(Settings& settings, const Folders& folders)
{
    if (!settings.contains(choiceKey)) {
        const bool hasFiles = holdsSecretFiles(folders.secrets());
        const bool keyringPresent = SecretServiceKeychain::present();
        if (!hasFiles && !keyringPresent && settings.setAside())
            // The record went with a broken settings file; it may have said "keyring", which is merely not
            // answering yet. Choosing files now would hide every key, so nothing is chosen.
            throw KeychainChoiceError(KeychainChoiceError::Choice::lost, KeychainError::Case::unavailable,
                                      "the keychain record was lost with the settings and the keyring does not answer");
        const bool useFiles = hasFiles || !keyringPresent;
        try {
            settings.setText(choiceKey, (useFiles ? files : keyring).toString());
        } catch (const SettingsError& error) {
            // Unrecorded, the next start could choose the other one and lose every key.
            throw KeychainChoiceError(KeychainChoiceError::Choice::unrecorded, KeychainError::Case::io,
                                      std::string("cannot record the keychain: ") + error.what());
        }
        log.notice("wybrany sejf: %1", (useFiles ? files : keyring).toString());
    }
    const auto choice = settings.text(choiceKey);
    if (choice == keyring)
        return std::make_shared<SecretServiceKeychain>();
    if (choice == files)
        return std::make_shared<FileKeychain>(folders.secrets());
    throw KeychainChoiceError(KeychainChoiceError::Choice::unknown, KeychainError::Case::unavailable,
                              "the recorded keychain is neither \"keyring\" nor \"file\"");
}

} // namespace plivok
