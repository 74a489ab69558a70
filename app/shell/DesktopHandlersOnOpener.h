#pragma once

#include "app/hub/StationPorts.h"

#include <filesystem>
#include <vector>

namespace plivok {

class Opener;

/// The desktop's handlers as the Station uses them: links, files and folders through the opener, the
/// window in front from the X server, and the handler of a scheme from the owner's handler lists.
class DesktopHandlersOnOpener final : public DesktopHandlers {
public:
    /// `configFolders` are searched in order for `mimeapps.list`: the owner's own first.
    DesktopHandlersOnOpener(Opener& opener, std::vector<std::filesystem::path> configFolders);

    /// The desktop gives no way to open a link without raising its handler, so `raise` changes nothing.
    Task<bool> openLink(QUrl link, bool raise) override;
    Task<bool> openFolder(std::filesystem::path folder) override;
    Task<bool> reveal(std::filesystem::path item) override;
    [[nodiscard]] std::optional<QString> frontmostApp() const override;
    [[nodiscard]] std::optional<QString> handlerOf(const QString& scheme) const override;

    /// The default handler of `type` in one `mimeapps.list`; nothing when it names none.
    [[nodiscard]] static std::optional<QString> defaultIn(const QByteArray& list, const QString& type);
    /// The folders the XDG rules search for handler lists, the owner's first.
    [[nodiscard]] static std::vector<std::filesystem::path> configFolders(const std::filesystem::path& configHome,
                                                                          const std::filesystem::path& dataHome);

private:
    Opener& opener_;
    std::vector<std::filesystem::path> folders_;
};

} // namespace plivok
