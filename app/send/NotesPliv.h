#pragma once

#include "app/send/Outgoing.h"
#include "app/send/PngMaker.h"
#include "app/send/ScriptHost.h"
#include "base/Json.h"
#include "base/Task.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace plivok {

/// Why dragged notes could not be sent.
class NotesPlivError : public std::exception {
public:
    enum class Case { noAccess, locked, notSelected, failed };
    explicit NotesPlivError(Case which) noexcept : which_(which) {}
    [[nodiscard]] Case which() const noexcept { return which_; }
    /// What the owner is told.
    [[nodiscard]] QString message() const;
    [[nodiscard]] const char* what() const noexcept override { return "notes could not be exported"; }

    friend bool operator==(const NotesPlivError& a, const NotesPlivError& b) { return a.which_ == b.which_; }

private:
    Case which_;
};

/// Notes dragged out of the notes application: the application is asked for the selected notes through
/// its script host, and each note's text and pictures become files in the intake's folder.
class NotesPliv {
public:
    /// The pasteboard type of one dragged note.
    [[nodiscard]] static QString noteType() { return QStringLiteral("com.apple.modernNote"); }
    static constexpr Duration timeout = std::chrono::seconds{60};

    /// One note as the script reports it.
    struct Note {
        bool locked = false;
        std::optional<QString> text;
        std::optional<QString> html;

        static auto json()
        {
            return Json::fields(Json::field("locked", &Note::locked), Json::field("text", &Note::text),
                                Json::field("html", &Note::html));
        }
        friend bool operator==(const Note&, const Note&) = default;
    };

    /// The script that reads the selection; it changes nothing in the application.
    [[nodiscard]] static QString script();

    /// The selected notes. Throws NotesPlivError: `noAccess` when the owner has not allowed the
    /// automation, `failed` for anything else.
    [[nodiscard]] static Task<std::vector<Note>> fetch(ScriptHost& host);

    /// The notes' files in `into`: "notatka-<i>/Tekst.txt" and the note's pictures, note by note, each
    /// note's text first. Password-protected notes are left out. Throws NotesPlivError.
    [[nodiscard]] static Task<std::vector<Outgoing>> exportNotes(std::vector<Note> notes, int expected,
                                                                 std::filesystem::path into, PngMaker png);

    /// The pictures embedded as data addresses, with their file extension, in document order.
    [[nodiscard]] static std::vector<std::pair<QByteArray, QString>> images(const QString& html);
};

} // namespace plivok
