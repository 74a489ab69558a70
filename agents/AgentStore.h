#pragma once

#include "base/Clock.h"
#include "kit/identity/AgentEntry.h"
#include "platform/SharedStore.h"

#include <QByteArrayView>
#include <QString>

#include <exception>
#include <vector>

namespace plivok {

class AgentStoreError : public std::exception {
public:
    enum class Case {
        tooLarge, ///< the entry's JSON is longer than 4,096 bytes
        missing,  ///< no entry has the id
    };
    explicit AgentStoreError(Case which) : which_(which) {}
    [[nodiscard]] Case which() const { return which_; }
    [[nodiscard]] const char* what() const noexcept override;

private:
    Case which_;
};

/// The paired coding agents, one entry per key "agent." + id in the store the owner's devices share,
/// so an agent paired on one device is a target on all of them. Keeps nothing of its own: every call
/// reads the store afresh. A value under the prefix that does not read as an entry of its own key is
/// passed over by every call and never deleted. Lists come earliest pairing first, then by id.
class AgentStore {
public:
    static constexpr QStringView keyPrefix = u"agent.";
    /// How long a removed entry is kept before it goes for good.
    static constexpr std::chrono::seconds keepRemoved{2'592'000};
    static constexpr qsizetype maxEntryBytes = 4096;

    /// The store must outlive this value and its copies.
    explicit AgentStore(SharedStore& store) : store_(&store) {}

    /// Active and removed; empty when the store cannot be listed.
    [[nodiscard]] std::vector<AgentEntry> entries() const;
    [[nodiscard]] std::vector<AgentEntry> activeEntries() const;
    /// Replaces whatever the entry's key held. AgentStoreError::tooLarge leaves the old value; the
    /// store's own write errors pass through.
    void save(const AgentEntry& entry) const;
    /// Marking again moves the date.
    void markRemoved(const QString& id, WallTime at) const;
    /// Deletes the entries removed more than thirty days before `now`; never fails.
    void purgeRemoved(WallTime now) const;
    /// Fresh active entries when `sender` is the key of one of `known`; otherwise `known`, without
    /// reading the store.
    [[nodiscard]] std::vector<AgentEntry> refreshedEntries(QByteArrayView sender,
                                                           const std::vector<AgentEntry>& known) const;

    /// Sorted keys, "/" unescaped, as every device writes it.
    [[nodiscard]] static QByteArray encode(const AgentEntry& entry);
    /// "agent." and the id, exactly.
    [[nodiscard]] static QString keyOf(const QString& id);

private:
    SharedStore* store_;
};

} // namespace plivok
