#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "base/Task.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class QClipboard;
class QMimeData;

namespace plivok {

/// What goes on the clipboard at once. The desktop's clipboard holds one item, so a batch is carried as
/// one list of files and one text.
struct ClipboardContent {
    std::vector<std::filesystem::path> files;
    /// Joined with line breaks. Without any text the files' paths stand in for it, so that a paste into
    /// a text field gives something.
    QStringList texts;
    /// A photo whose picture is offered as PNG too, turned upright; it is drawn only when another program
    /// asks for it, and never by this process.
    std::optional<std::filesystem::path> image;
    /// Asks clipboard managers not to keep the text in their history.
    bool concealed = false;
};

/// What a clipboard, a drag or a drop holds, in the forms the send intake reads.
struct ClipboardReading {
    /// Every form offered, in the order offered.
    QStringList formats;
    /// Local files, from the URI list.
    std::vector<std::filesystem::path> files;
    /// Other links in the URI list.
    QList<QUrl> links;
    std::optional<QString> text;

    [[nodiscard]] static ClipboardReading of(const QMimeData& data);
};

/// The PNG of a photo for another program's paste, made elsewhere than on the calling thread and bounded in
/// size; none when the photo cannot be read.
using PictureMaker = std::function<Task<std::optional<QByteArray>>(std::filesystem::path)>;

/// Writes to and reads the desktop's clipboard. Main thread only.
///
/// A program that asks for a photo's PNG is answered once `maker` has made it; the main loop goes on
/// meanwhile, and a photo that cannot be made into a picture is refused. Drags carry the picture only once
/// it has been made.
class DesktopClipboard {
public:
    /// The application's clipboard; a QGuiApplication must exist. Without a maker no picture is offered.
    explicit DesktopClipboard(PictureMaker maker = {});
    DesktopClipboard(QClipboard* clipboard, PictureMaker maker);

    /// Replaces what the clipboard holds. Empty content leaves it as it is.
    void write(const ClipboardContent& content) const;
    [[nodiscard]] ClipboardReading read() const;

    /// The data `write` puts there, for drags that carry the same.
    [[nodiscard]] static QMimeData* dataFor(const ClipboardContent& content, const PictureMaker& maker);

private:
    QClipboard* clipboard_;
    PictureMaker maker_;
};

} // namespace plivok
