#include "platform/desktop/DragWatch.h"
#include "platform/desktop/XSelectionLink.h"
#include "platform/desktop/XcbReply.h"

#include "base/Log.h"

#include <QMimeData>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>

namespace plivok {

namespace {

constexpr Log log{"wysyłanie"};

} // namespace

/// The watch's own link to the X server, and what it learns of the drag that holds the selection.
struct DragWatch::Display {
    std::unique_ptr<XSelectionLink> link;
    xcb_atom_t selection = XCB_NONE;
    xcb_atom_t typeList = XCB_NONE;

    /// The types asked for, each with the property it comes in, in the order asked: the owner answers
    /// in that order, and a refusal names neither.
    std::deque<std::pair<xcb_atom_t, QString>> asked;
    QMimeData offered;
    xcb_window_t owner = XCB_NONE;

    [[nodiscard]] xcb_connection_t* connection() const { return link->connection(); }

    /// The property's bytes, then gone from the window; none when it is absent or comes in pieces.
    std::optional<QByteArray> take(xcb_window_t from, xcb_atom_t property) const
    {
        XcbReply reply{xcb_get_property_reply(
            connection(), xcb_get_property(connection(), 1, from, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
            nullptr)};
        if (!reply || reply->type == XCB_NONE || reply->format != 8 || reply->bytes_after > 0)
            return std::nullopt;
        return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.value)),
                          xcb_get_property_value_length(reply.value));
    }

    QStringList types(xcb_window_t of) const
    {
        QStringList list;
        XcbReply reply{xcb_get_property_reply(
            connection(), xcb_get_property(connection(), 0, of, typeList, XCB_ATOM_ATOM, 0, 1024), nullptr)};
        if (!reply || reply->format != 32)
            return list;
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.value));
        const int count = xcb_get_property_value_length(reply.value) / 4;
        for (int i = 0; i < count; ++i)
            if (const QString type = link->name(atoms[i]); !type.isEmpty())
                list << type;
        return list;
    }
};

DragWatch::DragWatch(Clock& clock, Judge judge, QStringList fetched)
    : clock_(clock), judge_(std::move(judge)), fetched_(std::move(fetched))
{
}

DragWatch::~DragWatch() = default;

bool DragWatch::start()
{
    if (display_)
        return true;
    auto link = XSelectionLink::open();
    if (!link)
        return false;
    auto display = std::make_unique<Display>();
    display->selection = link->atom(QStringLiteral("XdndSelection"));
    display->typeList = link->atom(QStringLiteral("XdndTypeList"));
    link->watch(display->selection, XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
    link->onReadable(this, [this] { serve(); });
    display->link = std::move(link);
    display_ = std::move(display);
    return true;
}

void DragWatch::serve()
{
    if (!display_)
        return;
    while (xcb_generic_event_t* event = xcb_poll_for_event(display_->connection())) {
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == display_->link->selectionNotify()) {
            const auto* notify = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(event);
            ownerChanged(notify->owner, notify->selection_timestamp);
        } else if (type == XCB_SELECTION_NOTIFY) {
            const auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
            answered(notify->property);
        }
        std::free(event);
        if (!display_)
            return;
    }
    if (xcb_connection_has_error(display_->connection())) {
        log.notice("obserwacja przeciągania się skończyła: rozłączono z ekranem");
        display_.reset();
    }
}

void DragWatch::ownerChanged(std::uint32_t owner, std::uint32_t since)
{

    const auto change = ++change_;
    deadline_.cancel();
    display_->asked.clear();
    display_->offered.clear();
    display_->owner = owner;
    if (owner == XCB_NONE || active_)
        return;

    // Sources that offer few types announce them only to the window under the pointer; then each type
    // the judge reads is asked for, and only those that come are known.
    const QStringList types = display_->types(owner);
    for (const QString& type : types)
        display_->offered.setData(type, {});
    for (const QString& type : fetched_) {
        if (!types.isEmpty() && !types.contains(type))
            continue;
        const xcb_atom_t target = display_->link->atom(type);
        const xcb_atom_t property = display_->link->atom(QStringLiteral("PLIVOK_DRAG_%1").arg(display_->asked.size()));
        display_->asked.emplace_back(property, type);
        // Sources answer for the drag that took the selection at this time.
        xcb_convert_selection(display_->connection(), display_->link->window(), display_->selection, target, property,
                              since);
    }
    xcb_flush(display_->connection());
    if (display_->asked.empty()) {
        judge(change);
        return;
    }
    // A source that never answers is judged by what it said in time.
    deadline_ = clock_.after(answerWithin, [this, change] { judge(change); });
}

void DragWatch::answered(std::uint32_t property)
{
    if (!display_ || display_->asked.empty())
        return;
    const auto [asked, type] = display_->asked.front();
    display_->asked.pop_front();
    if (property != XCB_NONE)
        if (const auto data = display_->take(display_->link->window(), asked))
            display_->offered.setData(type, *data);
    if (display_->asked.empty()) {
        deadline_.cancel();
        judge(change_);
    }
}

void DragWatch::judge(std::uint64_t change)
{
    if (change != change_ || active_ || !display_)
        return;
    display_->asked.clear();
    if (display_->offered.formats().isEmpty() || !judge_(display_->offered))
        return; // judged once: this drag is not asked about again
    log.debug("przeciąganie czegoś do wysłania");
    begin();
}

bool DragWatch::buttonDown() const
{
    if (!display_)
        return false;
    XcbReply reply{xcb_query_pointer_reply(display_->connection(),
                                           xcb_query_pointer(display_->connection(), display_->link->root()), nullptr)};
    return reply && (reply->mask & XCB_BUTTON_MASK_1);
}

void DragWatch::begin()
{
    // Without the display's word nobody could tell when the drag is over, and the icon would offer
    // itself for a drag it cannot follow.
    if (active_ || !display_)
        return;
    active_ = true;
    onChange(true);
    if (!active_)
        return;
    buttons_ = clock_.every(buttonCheck, [this] {
        if (!buttonDown())
            end();
    });
}

void DragWatch::end()
{
    buttons_.cancel();
    deadline_.cancel();
    if (display_) {
        display_->asked.clear();
        display_->offered.clear();
    }
    if (!active_)
        return;
    active_ = false;
    onChange(false);
}

} // namespace plivok
