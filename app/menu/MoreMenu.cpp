/*
 * Builds the menu as plain values: nothing here runs a command, an entry just names one. entries()
 * picks the lines and their order from the State and has fromPhone() build the submenu.
 * PhoneRequest::ask() finds a phone again by encoding the offered keys with the same phoneID(), so
 * both sides must keep using it.
 */
#include "app/menu/MoreMenu.h"

#include "base/Base64Url.h"
#include "base/Strings.h"

#include <QKeySequence>

namespace plivok {

QString MoreMenu::openThePhoneHint()
{
    return tx("Otwórz Plivok na iPhonie przy tym Macu");
}

QString MoreMenu::phoneID(const DeviceCard& phone)
{
    return Base64Url::encode(std::span<const std::uint8_t>(phone.pub));
}

MoreMenu::Entry MoreMenu::fromPhone(const std::vector<DeviceCard>& phones)
{
    const std::pair<AskWant, QString> wants[] = {
        {AskWant::photo, tx("Zdjęcie")},
        {AskWant::video, tx("Film")},
        {AskWant::file, tx("Plik")},
        {AskWant::text, tx("Tekst")},
    };
    Entry menu{Entry::Kind::submenu, Command::none, tx("Z telefonu")};
    for (const auto& phone : phones) {
        // Two phones give two headers and eight commands; a single phone gives its four commands
        // alone.
        if (phones.size() > 1)
            menu.entries.push_back({Entry::Kind::header, Command::none, phone.name});
        for (const auto& [want, text] : wants) {
            Entry entry{Entry::Kind::command, Command::ask, text};
            // Set by name because `checked` and `shortcut` come before these fields in the
            // aggregate.
            entry.want = want;
            entry.phone = phoneID(phone);
            menu.entries.push_back(std::move(entry));
        }
    }
    return menu;
}

std::vector<MoreMenu::Entry> MoreMenu::entries(const State& state)
{
    using Kind = Entry::Kind;
    std::vector<Entry> list;
    const Entry separator{Kind::separator};
    if (!state.receiving) {
        list.push_back({Kind::note, Command::none, tx("Odbiór przez internet wyłączony")});
        list.push_back({Kind::note, Command::none, openThePhoneHint()});
        list.push_back(separator);
    }
    // The submenu and its separator come and go together, so no two separators ever meet.
    if (!state.phones.empty()) {
        list.push_back(fromPhone(state.phones));
        list.push_back(separator);
    }
    list.push_back({Kind::command, Command::openDownloads, tx("Otwórz Pobrane")});
    list.push_back({Kind::command, Command::devices, tx("Urządzenia…")});
    if (state.people)
        list.push_back({Kind::command, Command::people, tx("Ludzie…")});
    if (state.shipments)
        list.push_back({Kind::command, Command::shipments, tx("W drodze…")});
    list.push_back(separator);
    list.push_back({Kind::toggle, Command::copiesOnArrival, tx("Kopiuj rzuty do schowka"), state.copiesOnArrival});
    list.push_back({Kind::toggle, Command::launchAtLogin, tx("Uruchamiaj przy logowaniu"), state.launchAtLogin});
    list.push_back(separator);
    // The `false` fills `checked` so that the key text lands in `shortcut`. On macOS Qt::CTRL
    // means the Command key, and NativeText writes it that way.
    list.push_back({Kind::command, Command::quit, tx("Zakończ"), false,
                    QKeySequence(Qt::CTRL | Qt::Key_Q).toString(QKeySequence::NativeText)});
    return list;
}

} // namespace plivok
