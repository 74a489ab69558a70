#pragma once

#include "app/hub/Arrival.h"
#include "base/Await.h"
#include "base/Task.h"

#include <QUuid>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace plivok {

class Settings;

/// The received items, newest first, at most `capacity`, kept in "inbox.json" of the support folder.
/// Saves run off the main thread, one at a time; changes made meanwhile go out with the next one.
/// Main thread.
class Inbox {
public:
    static constexpr std::size_t capacity = 60;
    /// The settings key under which an earlier form kept the same list.
    static constexpr QStringView formerKey = u"inbox";

    Inbox(std::filesystem::path file, Settings& settings);

    /// Reads the file once, taking over the former settings entry. Arrivals whose files are gone are
    /// left out, and nothing is written back. A file that does not read starts the inbox empty and is
    /// renamed aside, so the next save cannot destroy what it held.
    void load();

    [[nodiscard]] const std::vector<Arrival>& items() const { return items_; }
    [[nodiscard]] bool empty() const { return items_.empty(); }

    /// Puts the arrival first, drops what is beyond the capacity, and saves.
    void add(Arrival arrival);
    /// Takes every arrival with this id out of the list, and saves. The file stays where it is.
    void forget(const QUuid& id);

    /// Ends once every change made so far is on disk. Throws PrivateFileError as soon as a save
    /// fails, also one that carried only earlier changes.
    Task<void> flushed();

    /// Called after every change of the list.
    std::function<void()> changed;

private:
    void saveSoon();
    Task<void> saveLoop();

    struct Waiter {
        std::uint64_t change;
        Completion<void> done;
    };

    std::filesystem::path file_;
    Settings& settings_;
    std::vector<Arrival> items_;
    std::uint64_t changes_ = 0;
    std::uint64_t savedUpTo_ = 0;
    bool saving_ = false;
    std::vector<std::shared_ptr<Waiter>> waiters_;
    Scope scope_;
};

} // namespace plivok
