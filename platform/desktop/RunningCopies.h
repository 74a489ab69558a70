#pragma once

#include "base/Clock.h"
#include "base/Task.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <sys/types.h>
#include <vector>

namespace plivok {

/// Other running processes of this user that are copies of Plivok: those that run the given program,
/// and those that run the program of any bundle with one of the given identifiers.
class RunningCopies {
public:
    RunningCopies(Clock& clock, const std::filesystem::path& program, QStringList identifiers);

    [[nodiscard]] std::vector<pid_t> list() const;

    /// Asks every copy to quit, forces those that are still there after 2.6 s, and answers whether
    /// none is left after 4 s.
    [[nodiscard]] Task<bool> askToQuit();

    /// Resumes when the process has ended, or after `limit`; true when it has ended. Also for processes
    /// that are not our children.
    [[nodiscard]] static Task<bool> waitForExit(Clock& clock, pid_t pid, Duration limit);

private:
    Clock& clock_;
    std::filesystem::path program_;
    QStringList identifiers_;
};

} // namespace plivok
