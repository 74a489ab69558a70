#pragma once

#include "app/hub/StationPorts.h"
#include "base/Task.h"

#include <filesystem>

namespace plivok {

/// The small desktop actions that several screens call: showing where room can be made or where the
/// Downloads folder's permissions are changed, starting at login, and a session's web page. Each does
/// nothing while the desktop part it needs is absent. Main thread.
class SystemActions {
public:
    explicit SystemActions(std::filesystem::path downloads);

    void setDesktop(DesktopHandlers* desktop) { desktop_ = desktop; }
    void setLoginStart(LoginStart* login) { login_ = login; }
    void setConfirmations(Confirmations* confirmations) { confirmations_ = confirmations; }

    /// Nothing here grants a program access to folders: what stands in the way is the Downloads folder's
    /// own permissions or its free room. So both lead to that folder: `filesAndFolders` shows it in its
    /// parent, where its permissions are changed; otherwise it opens, so that room can be made there.
    void openPrivacySettings(bool filesAndFolders);

    [[nodiscard]] bool launchesAtLogin() const;
    /// Writes the entry again (the program may have moved), and shows the folder of login entries when
    /// starting at login is still off. Whether it is on now.
    bool enableLaunchAtLogin();
    /// Off: a failure only beeps.
    void setLaunchAtLogin(bool on);

    /// Opens the session's web page in the browser; links of other schemes are not opened.
    void openSessionLink(const PlivSession& session);

private:
    void spawn(Task<void> task) { scope_.spawn(std::move(task)); }

    std::filesystem::path downloads_;
    DesktopHandlers* desktop_ = nullptr;
    LoginStart* login_ = nullptr;
    Confirmations* confirmations_ = nullptr;
    Scope scope_;
};

} // namespace plivok
