#pragma once

#include "platform/Keychain.h"

#include <filesystem>

namespace plivok {

/// Secrets as owner-only files, one a secret: `<root>/<service>/<account>`, or `<service>@<group>` for
/// grouped items. Names are escaped so that no account can reach outside its folder or hide as a dot file.
class FileKeychain final : public Keychain {
public:
    explicit FileKeychain(std::filesystem::path root);

    [[nodiscard]] std::optional<QByteArray> find(const KeychainItem& item) const override;
    void store(const KeychainItem& item, const QByteArray& value) override;
    void erase(const KeychainItem& item) override;
    [[nodiscard]] std::vector<QString> accounts(const QString& service,
                                                const std::optional<QString>& group) const override;

    /// The file name that stands for `name`: letters, digits, "-", "_" and inner dots stay, every other
    /// byte of its UTF-8 becomes "%XX".
    [[nodiscard]] static std::string escape(const QString& name);
    /// The name a file name stands for, or nothing when it is no escaped name.
    [[nodiscard]] static std::optional<QString> unescape(const std::string& fileName);

private:
    [[nodiscard]] std::filesystem::path folderOf(const QString& service, const std::optional<QString>& group) const;

    std::filesystem::path root_;
};

} // namespace plivok
