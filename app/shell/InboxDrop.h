#pragma once

#include "agents/AgentDrop.h"
#include "agents/AgentInbox.h"

namespace plivok {

/// The hand-over's place for things meant for the next session: the one agent inbox. Keeps nothing
/// but the inbox's folder, so any thread may call it.
class InboxDrop final : public AgentDrop {
public:
    explicit InboxDrop(std::filesystem::path root) : inbox_(std::move(root)) {}

    [[nodiscard]] const AgentInbox& inbox() const { return inbox_; }

    std::filesystem::path put(std::vector<std::filesystem::path> files, std::optional<QString> text,
                              std::filesystem::path textFolder, std::optional<QString> folder, QString from,
                              WallTime at) const override;
    bool installHook(std::filesystem::path settings) const override;

private:
    AgentInbox inbox_;
};

} // namespace plivok
