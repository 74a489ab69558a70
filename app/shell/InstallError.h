#pragma once

#include <QString>

#include <stdexcept>

namespace plivok {

/// Why an installation did not happen. The installed copy is as it was whenever one is thrown.
class InstallError : public std::runtime_error {
public:
    enum class Case {
        failed,   ///< the copy or the swap went wrong; `stage` says which
        noAccess, ///< the folder cannot be written, or the old copy cannot go to the Trash
        busy,     ///< a running copy would not quit
    };

    explicit InstallError(Case reason, QString stage = {});

    [[nodiscard]] Case reason() const { return reason_; }
    /// "kopiowanie" or "zamiana" for `failed`; empty otherwise.
    [[nodiscard]] const QString& stage() const { return stage_; }
    /// What the owner is told.
    [[nodiscard]] QString message() const;

    /// The text of a failure that is no InstallError.
    [[nodiscard]] static QString unknownMessage();

private:
    Case reason_;
    QString stage_;
};

} // namespace plivok
