#include "app/menu/MoreMenu.h"

#include "base/Strings.h"

#include <QKeySequence>

namespace plivok {

QString MoreMenu::openThePhoneHint()
{
    return tx("Otwórz Plivok na iPhonie przy tym Macu");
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
    // Requests to a phone for a photo, a video, a file or a text get their submenu here, followed by
    // a separator, once this computer can ask its phones.
    list.push_back({Kind::command, Command::openDownloads, tx("Otwórz Pobrane")});
    list.push_back({Kind::command, Command::devices, tx("Urządzenia…")});
    list.push_back(separator);
    list.push_back({Kind::toggle, Command::copiesOnArrival, tx("Kopiuj rzuty do schowka"), state.copiesOnArrival});
    list.push_back({Kind::toggle, Command::launchAtLogin, tx("Uruchamiaj przy logowaniu"), state.launchAtLogin});
    list.push_back(separator);
    list.push_back({Kind::command, Command::quit, tx("Zakończ"), false,
                    QKeySequence(Qt::CTRL | Qt::Key_Q).toString(QKeySequence::NativeText)});
    return list;
}

} // namespace plivok
