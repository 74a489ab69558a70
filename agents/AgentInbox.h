#pragma once

#include "base/Clock.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <exception>
#include <filesystem>
#include <optional>
#include <vector>

namespace plivok {

class AgentInboxError : public std::exception {
public:
    enum class Case {
        empty,    ///< no file and no text that is more than blanks
        settings, ///< the tool's settings are JSON of another shape than a hooks object of entry lists
    };
    explicit AgentInboxError(Case which) : which_(which) {}
    [[nodiscard]] Case which() const { return which_; }
    [[nodiscard]] const char* what() const noexcept override;

private:
    Case which_;
};

/// Things thrown for a Claude Code session that has not started yet. Each throw becomes one parcel
/// file in "czeka"; a hook script that the tool runs when a session starts or a prompt is sent moves
/// the parcels meant for the session's folder into "oddane" and prints them, so each reaches exactly
/// one session, once. One inbox serves every project: a parcel names its folder on its first line,
/// and an empty first line lets any session take it. Holds nothing but its folder; any thread.
class AgentInbox {
public:
    explicit AgentInbox(std::filesystem::path root) : root_(std::move(root)) {}

    [[nodiscard]] const std::filesystem::path& root() const { return root_; }
    [[nodiscard]] std::filesystem::path waitingFolder() const { return root_ / "czeka"; }
    [[nodiscard]] std::filesystem::path deliveredFolder() const { return root_ / "oddane"; }
    [[nodiscard]] std::filesystem::path hookScriptPath() const { return root_ / "hak.zsh"; }
    /// Runs the script under zsh when it exists, and always succeeds, so a missing inbox never
    /// stands in the tool's way.
    [[nodiscard]] QString hookCommand() const;
    /// The script as written: its inbox path is quoted for the shell.
    [[nodiscard]] QByteArray hookScript() const;

    /// Leaves one complete parcel in "czeka" and gives its path, or throws and leaves none there. A
    /// text that is more than blanks is first saved in `textFolder` under a free name, never over
    /// another file, and travels as the last item; it stays there when a later step fails.
    std::filesystem::path deposit(std::vector<std::filesystem::path> items, std::optional<QString> text,
                                  const std::filesystem::path& textFolder, const std::optional<QString>& project,
                                  const QString& from, WallTime at) const;
    /// The parcel's text: the project, a heading for the agent, one line per item, a closing line.
    [[nodiscard]] static QString message(const std::vector<std::filesystem::path>& items,
                                         const std::optional<QString>& project, const QString& from, WallTime at);
    /// "<milliseconds, at least 13 digits>-<8 hex digits>.txt": names sort in arrival order.
    [[nodiscard]] static QString parcelName(WallTime at);

    /// Rewrites the script and adds the hook entries that are missing to the settings file, where a
    /// link leads, keeping its mode and every other setting. True when the settings were written; false
    /// when nothing was missing or the settings' folder does not exist. A file that is not JSON, or not
    /// of the expected shape, is never overwritten.
    bool installHook(const std::filesystem::path& settings) const;
    /// The settings with the entries added, or nothing when both events already run the script. Throws
    /// JsonError for text that is not a JSON object or array, AgentInboxError::settings for one of
    /// another shape.
    [[nodiscard]] static std::optional<QByteArray> mergedSettings(const std::optional<QByteArray>& current,
                                                                  const QString& command, const QString& scriptPath);

    /// The path in single quotes for the shell, each quote inside written '\''.
    [[nodiscard]] static QString shellQuoted(QStringView path);

private:
    std::filesystem::path root_;
};

} // namespace plivok
