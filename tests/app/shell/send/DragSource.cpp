// Another program on the display that drags files: a small square that starts a drag of the files named
// on its command line as soon as the mouse is pressed on it. With "--save NAME TEXT" it offers instead
// to save one file itself, named NAME and holding TEXT, wherever the drop's target asks, after a further
// MILLISECONDS when they follow ("--save NAME TEXT MILLISECONDS"). Says "ready"
// once it is on screen and "ended" after each drag.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>

namespace {

xcb_connection_t* display()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_atom_t atom(const char* name)
{
    auto* reply =
        xcb_intern_atom_reply(display(), xcb_intern_atom(display(), 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_NONE);
    std::free(reply);
    return found;
}

xcb_window_t dragOwner()
{
    auto* reply =
        xcb_get_selection_owner_reply(display(), xcb_get_selection_owner(display(), atom("XdndSelection")), nullptr);
    const xcb_window_t owner = reply ? reply->owner : xcb_window_t(XCB_NONE);
    std::free(reply);
    return owner;
}

/// A file that this program writes itself, where the target's address on the drag's window says.
class SavedFile final : public QMimeData {
public:
    SavedFile(QByteArray name, QByteArray text, int delay)
        : name_(std::move(name)), text_(std::move(text)), delay_(delay)
    {
    }

    QStringList formats() const override { return {QStringLiteral("XdndDirectSave0")}; }
    bool hasFormat(const QString& type) const override { return type == QLatin1String("XdndDirectSave0"); }

    /// Proposes the name on the drag's window once the drag owns the selection.
    void propose() const
    {
        xcb_change_property(display(), XCB_PROP_MODE_REPLACE, dragOwner(), atom("XdndDirectSave0"), atom("text/plain"),
                            8, uint32_t(name_.size()), name_.constData());
        xcb_flush(display());
    }

protected:
    QVariant retrieveData(const QString&, QMetaType) const override
    {
        auto* reply = xcb_get_property_reply(
            display(),
            xcb_get_property(display(), 0, dragOwner(), atom("XdndDirectSave0"), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
            nullptr);
        const QByteArray address = reply ? QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                                                      xcb_get_property_value_length(reply))
                                         : QByteArray();
        std::free(reply);
        const QUrl url = QUrl::fromEncoded(address);
        if (!url.isLocalFile())
            return QByteArray("E");
        // A source that takes its time, as one does that fetches or renders what it saves.
        QThread::msleep(static_cast<unsigned long>(delay_));
        std::ofstream(url.path().toStdString(), std::ios::binary) << text_.toStdString();
        return QByteArray("S");
    }

private:
    QByteArray name_;
    QByteArray text_;
    int delay_;
};

class Source final : public QWidget {
public:
    struct Save {
        QByteArray name;
        QByteArray text;
        int delay = 0;
    };

    explicit Source(QList<QUrl> urls, std::optional<Save> save) : urls_(std::move(urls)), save_(std::move(save))
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setFixedSize(120, 120);
        setStyleSheet(QStringLiteral("background: #3a6"));
    }

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        auto* drag = new QDrag(this);
        if (save_) {
            auto* data = new SavedFile(save_->name, save_->text, save_->delay);
            drag->setMimeData(data);
            QTimer::singleShot(0, [data] { data->propose(); });
        } else {
            auto* data = new QMimeData;
            data->setUrls(urls_);
            drag->setMimeData(data);
        }
        drag->exec(Qt::CopyAction);
        std::printf("ended\n");
        std::fflush(stdout);
    }
    void showEvent(QShowEvent*) override
    {
        std::printf("ready\n");
        std::fflush(stdout);
    }

private:
    QList<QUrl> urls_;
    std::optional<Save> save_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const auto arguments = QApplication::arguments();
    if (arguments.size() < 4)
        return 2;
    QList<QUrl> urls;
    std::optional<Source::Save> save;
    if (arguments[3] == QLatin1String("--save") && (arguments.size() == 6 || arguments.size() == 7))
        save = Source::Save{arguments[4].toUtf8(), arguments[5].toUtf8(),
                            arguments.size() == 7 ? arguments[6].toInt() : 0};
    else
        for (const auto& file : arguments.mid(3))
            urls << QUrl::fromLocalFile(file);
    Source source{urls, save};
    source.move(arguments[1].toInt(), arguments[2].toInt());
    source.show();
    return QApplication::exec();
}
