#pragma once

#include "base/Task.h"
#include "platform/Process.h"

#include <QUrl>

#include <filesystem>
#include <map>
#include <vector>

namespace plivok {

/// Hands files and links to the desktop's own handlers. A file is opened for viewing and never run:
/// programs, scripts, launchers and anything with an execute bit are shown in their folder instead.
class Opener {
public:
    /// `searchPath` is where `xdg-open` is looked for; `environment` is what it runs with.
    Opener(ProcessRunner& runner, std::vector<std::filesystem::path> searchPath,
           std::map<QString, QString> environment);

    /// Opens a link in the handler of its scheme. Links to local files are refused: they go through
    /// openFile. False when nothing could open it.
    [[nodiscard]] Task<bool> openLink(QUrl link);
    /// Opens a file in the handler of its type, or reveals it where opening could run it.
    [[nodiscard]] Task<bool> openFile(std::filesystem::path file);
    /// Shows the file selected in the file manager, or opens its folder where none answers.
    [[nodiscard]] Task<bool> reveal(std::filesystem::path file);

    /// Whether handing `file` to its handler could run it.
    [[nodiscard]] static bool couldRun(const std::filesystem::path& file);

private:
    [[nodiscard]] Task<bool> launch(QString argument);

    ProcessRunner& runner_;
    std::vector<std::filesystem::path> searchPath_;
    std::map<QString, QString> environment_;
};

} // namespace plivok
