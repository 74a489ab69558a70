#include "platform/desktop/DesktopClipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>

namespace plivok {

namespace {

constexpr QLatin1StringView uriList{"text/uri-list"};
constexpr QLatin1StringView png{"image/png"};

/// Clipboard data whose picture is drawn only when a program asks for it, and then only once.
class LazyImageData final : public QMimeData {
public:
    explicit LazyImageData(QString file) : file_(std::move(file)) {}

    [[nodiscard]] QStringList formats() const override
    {
        auto out = QMimeData::formats();
        if (!out.contains(png))
            out.prepend(png);
        return out;
    }
    [[nodiscard]] bool hasFormat(const QString& type) const override
    {
        return type == png || QMimeData::hasFormat(type);
    }

protected:
    QVariant retrieveData(const QString& type, QMetaType kind) const override
    {
        if (type != png)
            return QMimeData::retrieveData(type, kind);
        if (!rendered_) {
            rendered_ = true;
            QImageReader reader(file_);
            reader.setAutoTransform(true);
            const QImage picture = reader.read();
            if (!picture.isNull()) {
                QBuffer buffer(&bytes_);
                buffer.open(QIODevice::WriteOnly);
                picture.save(&buffer, "PNG");
            }
        }
        if (bytes_.isEmpty())
            return {};
        return bytes_;
    }

private:
    QString file_;
    mutable bool rendered_ = false;
    mutable QByteArray bytes_;
};

QString pathText(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

} // namespace

DesktopClipboard::DesktopClipboard() : DesktopClipboard(QGuiApplication::clipboard()) {}

DesktopClipboard::DesktopClipboard(QClipboard* clipboard) : clipboard_(clipboard) {}

QMimeData* DesktopClipboard::dataFor(const ClipboardContent& content)
{
    QMimeData* data = content.image ? new LazyImageData(pathText(*content.image)) : new QMimeData;
    if (!content.files.empty()) {
        QByteArray uris;
        QByteArray copied = "copy";
        for (const auto& file : content.files) {
            const auto url = QUrl::fromLocalFile(pathText(file)).toEncoded();
            uris += url + "\r\n";
            copied += "\n" + url;
        }
        data->setData(uriList, uris);
        // The file managers' own forms, so that a paste there copies the files.
        data->setData(QStringLiteral("x-special/gnome-copied-files"), copied);
        data->setData(QStringLiteral("x-special/mate-copied-files"), copied);
    }
    QStringList lines = content.texts;
    if (lines.isEmpty())
        for (const auto& file : content.files)
            lines << pathText(file);
    if (!lines.isEmpty() || !content.texts.isEmpty())
        data->setData(QStringLiteral("text/plain;charset=utf-8"), lines.join(u'\n').toUtf8());
    if (!lines.isEmpty())
        data->setText(lines.join(u'\n'));
    if (content.concealed)
        data->setData(QStringLiteral("x-kde-passwordManagerHint"), "secret");
    return data;
}

void DesktopClipboard::write(const ClipboardContent& content) const
{
    if (content.files.empty() && content.texts.isEmpty() && !content.image)
        return;
    clipboard_->setMimeData(dataFor(content), QClipboard::Clipboard);
}

ClipboardReading ClipboardReading::of(const QMimeData& data)
{
    ClipboardReading out;
    out.formats = data.formats();
    if (data.hasFormat(uriList)) {
        for (const auto& line : data.data(uriList).split('\n')) {
            const auto trimmed = line.trimmed();
            if (trimmed.isEmpty() || trimmed.startsWith('#'))
                continue;
            const auto url = QUrl::fromEncoded(trimmed, QUrl::StrictMode);
            if (!url.isValid() || url.scheme().isEmpty())
                continue;
            if (url.isLocalFile() && url.host().isEmpty())
                out.files.emplace_back(url.toLocalFile().toStdString());
            else if (!url.isLocalFile())
                out.links << url;
        }
    }
    if (data.hasText())
        out.text = data.text();
    return out;
}

ClipboardReading DesktopClipboard::read() const
{
    const auto* data = clipboard_->mimeData(QClipboard::Clipboard);
    return data ? ClipboardReading::of(*data) : ClipboardReading{};
}

} // namespace plivok
