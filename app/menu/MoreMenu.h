#pragma once

#include <QString>

#include <vector>

namespace plivok {

/// The entries of the "Więcej" menu, in order, from the values they depend on.
class MoreMenu {
public:
    enum class Command { none, openDownloads, devices, copiesOnArrival, launchAtLogin, quit };

    struct Entry {
        enum class Kind { note, command, toggle, separator };
        Kind kind = Kind::command;
        Command command = Command::none;
        QString text;
        bool checked = false;
        /// The keys that run it from anywhere in the menu, as the desktop writes them.
        QString shortcut;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    struct State {
        /// This computer's relay mailbox is being read, so things thrown over the internet land.
        bool receiving = false;
        bool copiesOnArrival = true;
        bool launchAtLogin = false;
    };

    [[nodiscard]] static std::vector<Entry> entries(const State& state);
    /// The line that says what to do while nothing can be sent or received over the internet.
    [[nodiscard]] static QString openThePhoneHint();
};

} // namespace plivok
