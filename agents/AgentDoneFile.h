#pragma once

#include "base/Clock.h"
#include "base/Json.h"
#include "base/ReferenceTime.h"

#include <QString>

#include <filesystem>
#include <map>
#include <optional>

namespace plivok {

/// What this device knows of each paired agent's mailbox, in one small JSON file keyed by agent id:
/// which of its own mailboxes the agent was last told of, whether the agent's mailbox is gone, whether
/// this device has cleaned up after it, and when it last looked. Every call reads or replaces the whole
/// file and none fails outwards: a file that does not read counts as empty, and a write that fails
/// leaves the old file whole.
class AgentDoneFile {
public:
    struct Record {
        /// One of this device's mailbox ids: the one in the card last sent to the agent.
        QString box;
        /// Written true or left out; readers test for true.
        std::optional<bool> gone;
        std::optional<bool> cleaned;
        std::optional<bool> asks;
        std::optional<ReferenceTime> goneAt;
        std::optional<ReferenceTime> checkedAt;

        static auto json()
        {
            return Json::fields(Json::field("box", &Record::box), Json::field("gone", &Record::gone),
                                Json::field("cleaned", &Record::cleaned), Json::field("asks", &Record::asks),
                                Json::field("goneAt", &Record::goneAt), Json::field("checkedAt", &Record::checkedAt));
        }

        [[nodiscard]] bool isGone() const { return gone == true; }
        [[nodiscard]] bool isCleaned() const { return cleaned == true; }

        friend bool operator==(const Record&, const Record&) = default;
    };
    using Records = std::map<QString, Record>;

    /// Nothing is read or made yet.
    explicit AgentDoneFile(std::filesystem::path path) : path_(std::move(path)) {}

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

    [[nodiscard]] Records load() const;
    /// Keys sorted at both levels, no blanks; the file is replaced in one step.
    void save(const Records& records) const;
    /// The agent's mailbox is gone, as seen at `at` while this device's mailbox is `box`. The first
    /// sighting's date and an earlier clean-up are kept; what the agent was told is forgotten.
    void noteGone(const QString& agent, const QString& box, WallTime at) const;

private:
    std::filesystem::path path_;
};

} // namespace plivok
