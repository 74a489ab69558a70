#pragma once

#include "capsules/AskNote.h"
#include "kit/identity/DeviceCard.h"

#include <QString>

#include <vector>

namespace plivok {

/// The entries of the "Więcej" menu, in order, from the values they depend on.
class MoreMenu {
public:
    enum class Command { none, openDownloads, devices, copiesOnArrival, launchAtLogin, quit, ask, people, shipments };

    struct Entry {
        enum class Kind { note, command, toggle, separator, submenu, header };
        Kind kind = Kind::command;
        Command command = Command::none;
        QString text;
        bool checked = false;
        /// The keys that run it from anywhere in the menu, as the desktop writes them.
        QString shortcut;
        /// What an `ask` entry asks for, and of which phone: its key in base64url.
        AskWant want = AskWant::any;
        QString phone;
        /// A submenu's entries.
        std::vector<Entry> entries;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    struct State {
        /// This computer's relay mailbox is being read, so things thrown over the internet land.
        bool receiving = false;
        bool copiesOnArrival = true;
        bool launchAtLogin = false;
        /// The phones that can be asked for something, in their order.
        std::vector<DeviceCard> phones;
        /// The menu has the people screen.
        bool people = false;
        /// The Outbox has shipments, and the menu a send screen to list them.
        bool shipments = false;
    };

    [[nodiscard]] static std::vector<Entry> entries(const State& state);
    /// The line that says what to do while nothing can be sent or received over the internet.
    [[nodiscard]] static QString openThePhoneHint();
    /// The submenu that asks the phones for a photo, a video, a file or a text: one phone's entries
    /// stand in it directly, several phones each have a section under their name.
    [[nodiscard]] static Entry fromPhone(const std::vector<DeviceCard>& phones);
    /// The key by which an `ask` entry names its phone.
    [[nodiscard]] static QString phoneID(const DeviceCard& phone);
};

} // namespace plivok
