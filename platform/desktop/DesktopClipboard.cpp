#include "platform/desktop/DesktopClipboard.h"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace plivok {

namespace {

constexpr QLatin1StringView uriList{"text/uri-list"};
constexpr QLatin1StringView png{"image/png"};

/// Atoms of the X server this process talks to, learnt once.
struct ClipboardAtoms {
    xcb_atom_t clipboard = XCB_NONE;
    xcb_atom_t png = XCB_NONE;
};

xcb_atom_t intern(xcb_connection_t* connection, const char* name)
{
    const auto cookie = xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : XCB_NONE;
}

/// The X connection and its atoms; none where the application does not run on X.
std::optional<std::pair<xcb_connection_t*, ClipboardAtoms>> x11()
{
    auto* native = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!native || !native->connection())
        return std::nullopt;
    static const ClipboardAtoms atoms{intern(native->connection(), "CLIPBOARD"),
                                      intern(native->connection(), "image/png")};
    return std::pair{native->connection(), atoms};
}

/// Clipboard data whose picture is made only when a program asks for it, and then only once, by the
/// maker. On the clipboard, a request for the picture that comes while it is being made is held back
/// from Qt, whose answer would have to wait on the main thread, and handed to it again once the picture
/// is there; a picture that cannot be made refuses it. Everywhere else a request is refused until then.
class LazyImageData final : public QMimeData, public QAbstractNativeEventFilter {
    enum class State { idle, making, ready, failed };

public:
    LazyImageData(std::filesystem::path file, PictureMaker maker)
        : file_(std::move(file)), maker_(std::move(maker)), state_(maker_ ? State::idle : State::failed)
    {
    }
    LazyImageData(const LazyImageData&) = delete;
    LazyImageData& operator=(const LazyImageData&) = delete;

    ~LazyImageData() override
    {
        if (held_ && QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
        state_ = State::failed;
        answerHeld(); // a program still waiting is told there is nothing, rather than left waiting
    }

    /// Called once the data is the clipboard's.
    void holdRequests()
    {
        if (held_ || !x11() || !QCoreApplication::instance())
            return;
        held_ = true;
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    [[nodiscard]] QStringList formats() const override
    {
        auto out = QMimeData::formats();
        if (!out.contains(png) && state_ != State::failed)
            out.prepend(png);
        return out;
    }
    [[nodiscard]] bool hasFormat(const QString& type) const override
    {
        return (type == png && state_ != State::failed) || QMimeData::hasFormat(type);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t" || state_ == State::ready || state_ == State::failed)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_SELECTION_REQUEST)
            return false;
        const auto x = x11();
        const auto* request = static_cast<const xcb_selection_request_event_t*>(message);
        if (!x || request->selection != x->second.clipboard || request->target != x->second.png)
            return false;
        waiting_.push_back(*request);
        start();
        return true;
    }

protected:
    QVariant retrieveData(const QString& type, QMetaType kind) const override
    {
        if (type != png)
            return QMimeData::retrieveData(type, kind);
        if (state_ != State::ready) {
            const_cast<LazyImageData*>(this)->start();
            return {};
        }
        return bytes_;
    }

private:
    void start()
    {
        if (state_ != State::idle)
            return;
        state_ = State::making;
        scope_.spawn(make());
    }

    Task<void> make()
    {
        std::optional<QByteArray> made;
        try {
            made = co_await maker_(file_);
        } catch (const std::exception&) {
            made.reset(); // a maker that failed gives no picture, like one that found none
        }
        bytes_ = made.value_or(QByteArray());
        state_ = bytes_.isEmpty() ? State::failed : State::ready;
        answerHeld();
    }

    /// Hands each held request to Qt again once the picture is there, or refuses it.
    void answerHeld()
    {
        const auto x = x11();
        if (!x) {
            waiting_.clear();
            return;
        }
        for (const auto& request : std::exchange(waiting_, {})) {
            char event[32] = {};
            if (state_ == State::ready) {
                std::memcpy(event, &request, sizeof request);
                xcb_send_event(x->first, 0, request.owner, XCB_EVENT_MASK_NO_EVENT, event);
            } else {
                xcb_selection_notify_event_t refusal{};
                refusal.response_type = XCB_SELECTION_NOTIFY;
                refusal.time = request.time;
                refusal.requestor = request.requestor;
                refusal.selection = request.selection;
                refusal.target = request.target;
                refusal.property = XCB_NONE;
                std::memcpy(event, &refusal, sizeof refusal);
                xcb_send_event(x->first, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, event);
            }
        }
        xcb_flush(x->first);
    }

    std::filesystem::path file_;
    PictureMaker maker_;
    State state_;
    QByteArray bytes_;
    bool held_ = false;
    std::vector<xcb_selection_request_event_t> waiting_;
    Scope scope_;
};

QString pathText(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

} // namespace

DesktopClipboard::DesktopClipboard(PictureMaker maker)
    : DesktopClipboard(QGuiApplication::clipboard(), std::move(maker))
{
}

DesktopClipboard::DesktopClipboard(QClipboard* clipboard, PictureMaker maker)
    : clipboard_(clipboard), maker_(std::move(maker))
{
}

QMimeData* DesktopClipboard::dataFor(const ClipboardContent& content, const PictureMaker& maker)
{
    QMimeData* data = content.image ? new LazyImageData(*content.image, maker) : new QMimeData;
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
    QMimeData* data = dataFor(content, maker_);
    if (auto* picture = dynamic_cast<LazyImageData*>(data))
        picture->holdRequests();
    clipboard_->setMimeData(data, QClipboard::Clipboard);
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
