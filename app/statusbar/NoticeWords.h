#pragma once

#include "app/hub/IncomingNow.h"
#include "app/statusbar/Notice.h"

#include <QString>
#include <QUuid>

#include <filesystem>
#include <optional>
#include <vector>

namespace plivok {

/// The picture in the bead of a notice.
struct NoticeFace {
    enum class Look {
        thing,  ///< a received thing: its picture, a text's first words, or the document symbol
        prompt, ///< ">_" for a session without pictures
        symbol, ///< a symbol alone
        blank,
    };
    Look look = Look::blank;
    std::optional<std::filesystem::path> file;
    ItemKind kind = ItemKind::file;
    /// A text's first words, for a text.
    QString words;
    QString symbol;

    friend bool operator==(const NoticeFace&, const NoticeFace&) = default;
};

/// One button beside a notice's words.
struct NoticeButton {
    enum class Action {
        copy,        ///< puts this one arrival on the clipboard and closes a moment later
        open,        ///< opens the file
        allow,       ///< leads to where the Downloads folder's permissions are changed
        freeSpace,   ///< leads to the Downloads folder, where room can be made
        showSession, ///< shows the session in its coding tool
    };
    Action action = Action::copy;
    QString label;
    /// A symbol before the label; empty for none.
    QString symbol;
    QString tip;

    friend bool operator==(const NoticeButton&, const NoticeButton&) = default;
};

/// The texts and buttons of one notice, ready to show: titles and subtitles are typeset for their
/// language, and names that came from outside stay plain text.
struct NoticeWords {
    /// What the words depend on beyond the notice itself.
    struct Context {
        /// The arrivals now on the clipboard, as the Station lists them.
        std::vector<QUuid> inClipboard;
        std::filesystem::path downloads;
        /// The copy button was pressed.
        bool copied = false;
        /// The transfer under way, or the last one seen.
        std::optional<IncomingNow> progress;
    };

    QString title;
    std::optional<QString> subtitle;
    /// With a subtitle the title keeps to one line, cut in the middle; alone it may take two.
    int titleLines = 2;
    int subtitleLines = 1;
    /// The subtitle's changes roll like a counter.
    bool digits = false;
    std::vector<NoticeButton> buttons;
    /// A click on the words shows this file in the file manager before the notice closes.
    std::optional<std::filesystem::path> reveals;
    /// What a screen reader says when the words appear.
    QString announcement;

    [[nodiscard]] static NoticeWords of(const Notice& notice, const Context& context);
    [[nodiscard]] static NoticeFace faceOf(const Notice& notice);

    /// At most the first 12 words, joined by single spaces.
    [[nodiscard]] static QString firstWords(const QString& text);
    /// The percentage done, or the time left when it is known, then the transfer's detail.
    [[nodiscard]] static QString receivingDetail(const IncomingNow& progress);
    /// A file that landed outside the Downloads folder.
    [[nodiscard]] static bool missedDownloads(const Arrival& arrival, const std::filesystem::path& downloads);
};

} // namespace plivok
