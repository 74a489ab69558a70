/*
 * Turns the notes selected in the Notes application into files that can be sent. The script
 * reports the selection as JSON, fetch() runs it through the script host and decodes it, and
 * exportNotes() writes each unlocked note's text and embedded pictures into a folder of its own.
 * Problems on either side surface as NotesPlivError, whose message() gives the sentence to show.
 */
#include "app/send/NotesPliv.h"

#include "app/send/ContentFiles.h"
#include "app/send/StagedWrite.h"
#include "base/Log.h"
#include "base/Strings.h"
#include "base/Text.h"

#include <QRegularExpression>

namespace plivok {

namespace fs = std::filesystem;

namespace {

constexpr Log log{"wysyłanie"};

// Drops U+FFFC, the character that holds the place of an embedded object. A note made of pictures
// alone thus ends up empty here and gets no text file.
QString withoutObjectMarks(QString text)
{
    text.remove(QChar(0xFFFC));
    return text.trimmed();
}

} // namespace

QString NotesPlivError::message() const
{
    switch (which_) {
    case Case::noAccess:
        return tx("Plivok nie ma zgody na Notatki. Włącz ją w Ustawieniach systemowych: Prywatność i ochrona, "
                  "Automatyzacja.");
    case Case::locked:
        return tx("Notatki zamkniętej hasłem nie da się wysłać. Otwórz ją i przeciągnij jej tekst.");
    case Case::notSelected:
        return tx("Zaznacz tę notatkę w Notatkach i przeciągnij ją jeszcze raz.");
    case Case::failed:
        break;
    }
    return tx("Notatki nie oddały tej notatki. Przeciągnij jej tekst.");
}

QString NotesPliv::script()
{
    // The script's value is its last expression, the JSON string that fetch() decodes. A locked
    // note reports no text or html, so both stay empty in Note. Its error for an application that
    // is not running carries neither number fetch() looks for, so it ends as `failed`.
    return QStringLiteral(R"js(const notes = Application("Notes");
if (!notes.running()) throw new Error("Notatki nie działają (-600)");
JSON.stringify(notes.selection().map(function (note) {
  let locked = false;
  try { locked = note.passwordProtected(); } catch (e) { locked = false; }
  if (locked) return { locked: true };
  return { locked: false, text: note.plaintext(), html: note.body() };
}));)js");
}

Task<std::vector<NotesPliv::Note>> NotesPliv::fetch(ScriptHost& host)
{
    const ScriptHost::Result result = co_await host.run(
        {QStringLiteral("-l"), QStringLiteral("JavaScript"), QStringLiteral("-e"), script()}, timeout);
    if (result.status == 0) {
        // Output that does not decode falls through to the error handling below, like a non-zero
        // status.
        try {
            co_return Json::decode<std::vector<Note>>(result.output);
        } catch (const std::exception&) {
        }
    }
    const QString error = QString::fromUtf8(result.error);
    if (error.contains(u"-1743") || error.contains(u"-1744"))
        throw NotesPlivError(NotesPlivError::Case::noAccess);
    // Only the length of the error text is logged, not the text itself.
    log.notice("Notatki nie oddały notatki: status %1, %2 znaków błędu", result.status, error.size());
    throw NotesPlivError(NotesPlivError::Case::failed);
}

Task<std::vector<Outgoing>> NotesPliv::exportNotes(std::vector<Note> notes, int expected, fs::path into, PngMaker png)
{
    // The script reads the selection, not the drag, so the counts must agree: one note dragged
    // while three are selected gives 3 against 1 and throws. Locked notes still count here, which
    // is why they are removed only afterwards.
    if (std::ssize(notes) != expected)
        throw NotesPlivError(NotesPlivError::Case::notSelected);
    std::erase_if(notes, [](const Note& note) { return note.locked; });
    if (notes.empty())
        throw NotesPlivError(NotesPlivError::Case::locked);
    std::vector<Outgoing> items;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        // The index counts unlocked notes only: if the first of three is locked, the other two get
        // notatka-0 and notatka-1.
        const fs::path folder = into / ("notatka-" + std::to_string(i));
        std::error_code ignored;
        fs::create_directories(folder, ignored);
        const QString text = withoutObjectMarks(notes[i].text.value_or(QString()));
        if (!text.isEmpty() && writeStaged(folder / "Tekst.txt", text.toUtf8()))
            items.push_back({folder / "Tekst.txt", ItemKind::text, text});
        const auto pictures = images(notes[i].html.value_or(QString()));
        for (std::size_t j = 0; j < pictures.size(); ++j) {
            // These are copies, so a TIFF's bytes and extension can be replaced by the PNG's
            // below.
            auto [bytes, extension] = pictures[j];
            // Names run Obraz, Obraz 2, Obraz 3; if the second cannot be converted, the third is
            // still Obraz 3.
            QString stem = j == 0 ? QStringLiteral("Obraz") : QStringLiteral("Obraz %1").arg(j + 1);
            if (ContentFiles::isTiff(extension)) {
                std::optional<QByteArray> converted;
                if (png)
                    converted = co_await png(bytes);
                if (!converted)
                    continue; // its number stays taken
                bytes = *converted;
                extension = QStringLiteral("png");
            }
            const fs::path file = folder / (stem + u'.' + extension).toStdString();
            if (writeStaged(file, bytes))
                items.push_back(Outgoing::file(file));
        }
    }
    if (items.empty())
        throw NotesPlivError(NotesPlivError::Case::failed);
    co_return items;
}

std::vector<std::pair<QByteArray, QString>> NotesPliv::images(const QString& html)
{
    std::vector<std::pair<QByteArray, QString>> found;
    if (!html.contains(u"data:image/"))
        return found;
    // The subtype admits no slash, so it can serve as a file extension without adding a path
    // level. Whitespace is accepted within the data because base64 may be wrapped; fromBase64
    // skips it.
    static const QRegularExpression data(QStringLiteral(R"(data:image/([A-Za-z0-9.+-]+);base64,([A-Za-z0-9+/=\s]+))"));
    for (auto match = data.globalMatch(html); match.hasNext();) {
        const auto next = match.next();
        const QString subtype = next.captured(1).toLower();
        const QByteArray bytes = QByteArray::fromBase64(next.captured(2).toLatin1());
        if (bytes.isEmpty())
            continue;
        QString extension = subtype;
        if (subtype == u"jpeg" || subtype == u"jpg" || subtype == u"pjpeg")
            extension = QStringLiteral("jpg");
        else if (subtype == u"svg+xml")
            extension = QStringLiteral("svg");
        found.emplace_back(bytes, extension);
    }
    return found;
}

} // namespace plivok
