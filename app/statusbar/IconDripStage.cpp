/*
 * Turns a notice, its words and a set of timed motions into the rectangles and opacities that the
 * scene binds to. Setters store what the panel hands over and emit the matching change signal,
 * while the getters compute their result on demand from the stored state and the clock. Starting a
 * motion begins a repeating tick that emits `frame` until all motions rest, and each `frame` makes
 * bound properties read their places anew. Places come from `DripGeometry` as centres in a
 * downward-falling layout, and one helper turns them into rectangles, mirrored when the drip
 * rises.
 */
#include "app/statusbar/IconDripStage.h"

#include <QUrl>
#include <QVariantMap>

namespace plivok {

namespace {

constexpr Duration frameTime{16};

QString kindWord(ItemKind kind)
{
    // The length is passed along, so the raw text needs no terminating zero; a kind without an
    // entry falls through to "file".
    for (const auto& [value, raw] : rawValues(kind))
        if (value == kind)
            return QString::fromLatin1(raw.data(), qsizetype(raw.size()));
    return QStringLiteral("file");
}

} // namespace

IconDripStage::IconDripStage(Clock& clock, QObject* parent) : QObject(parent), clock_(clock)
{
    // Until the scene reports a size, the pill is as big as the bead, which puts the row at 56 / 2
    // + 8 = 36.
    pillWidth_.set(DripGeometry::beadSide);
    pillHeight_.set(DripGeometry::beadSide);
}

void IconDripStage::setNotice(std::optional<Notice> notice)
{
    notice_ = std::move(notice);
    // Clearing the notice leaves the last face and serial in place; `shown` alone turns false.
    if (notice_) {
        ++serial_;
        face_ = NoticeWords::faceOf(*notice_);
    }
    emit noticeChanged();
}

void IconDripStage::setWords(NoticeWords words)
{
    words_ = std::move(words);
    emit wordsChanged();
}

double IconDripStage::number(Number which) const
{
    // Values are sampled from the uptime, not advanced by ticks, so a late tick skips positions
    // but does not slow the motion.
    return motion(which).value(clock_.uptime());
}

DripShape IconDripStage::shape() const
{
    return {number(Number::emerge), number(Number::fill), number(Number::fall), number(Number::bump)};
}

QSizeF IconDripStage::pillSize() const
{
    const auto now = clock_.uptime();
    return {pillWidth_.value(now), pillHeight_.value(now)};
}

void IconDripStage::animate(Number which, double target, const Curve& curve, Duration delay)
{
    motion(which).animate(target, curve, clock_.uptime(), delay);
    tick();
}

void IconDripStage::setPlace(double anchor, double toward, bool rises)
{
    anchor_ = anchor;
    toward_ = toward;
    rises_ = rises;
    // The place is not a motion, so no tick would announce the change.
    emit frame();
}

void IconDripStage::showTip(const QRectF& area)
{
    if (area == tip_)
        return;
    tip_ = area;
    emit frame();
}

void IconDripStage::measured(double width, double height)
{
    const auto size = DripGeometry::pillFor({width, height});
    // Compares with the targets, not the present size, so the same measurement reported again in
    // mid-spring does not restart the motion. Words of 200 by 40 give a target of 200 by 56.
    if (size == QSizeF{pillWidth_.target(), pillHeight_.target()})
        return;
    const auto curve = ooze() > 0 ? Curve::springing(0.3, 1.0) : Curve::jump();
    const auto now = clock_.uptime();
    pillWidth_.animate(size.width(), curve, now);
    pillHeight_.animate(size.height(), curve, now);
    tick();
}

// Emits before checking for movement, so the tick that finds everything at rest has still
// announced the final places. Several motions started together share one timer, because a pending
// one is kept.
void IconDripStage::tick()
{
    emit frame();
    const auto now = clock_.uptime();
    bool moving = pillWidth_.moving(now) || pillHeight_.moving(now);
    for (const auto& motion : motions_)
        moving = moving || motion.moving(now);
    if (!moving)
        ticking_.cancel();
    else if (!ticking_.pending())
        ticking_ = clock_.every(frameTime, [this] { tick(); });
}

QRectF IconDripStage::placed(const DripPlace& place) const
{
    auto centre = place.centre + place.offset;
    // Only the centre is mirrored, after the offset is added: a centre at 36 goes to 128 - 36 =
    // 92, and the size stays.
    if (rises_)
        centre.setY(DripGeometry::panelSize.height() - centre.y());
    return {centre.x() - place.size.width() / 2, centre.y() - place.size.height() / 2, place.size.width(),
            place.size.height()};
}

QRectF IconDripStage::beadRect() const
{
    // The row follows the pill's present height, so a bead that has fallen moves along while the
    // pill springs to a new size.
    return placed(DripGeometry::bead(shape(), DripGeometry::row(pillSize()), anchor_, false));
}

QRectF IconDripStage::faceRect() const
{
    return placed(DripGeometry::bead(shape(), DripGeometry::row(pillSize()), anchor_, true));
}

double IconDripStage::faceOpacity() const
{
    // Stays 0 until the fall passes 0.45, is one half at 0.65 and full from 0.85.
    return DripGeometry::bead(shape(), DripGeometry::row(pillSize()), anchor_, true).opacity;
}

QRectF IconDripStage::neckRect() const
{
    return placed(DripGeometry::neck(shape(), anchor_));
}

QRectF IconDripStage::pillRect() const
{
    return placed(DripGeometry::pill(ooze(), pillSize(), anchor_, toward_));
}

QRectF IconDripStage::wordsRect() const
{
    return placed(DripGeometry::words(ooze(), pillSize(), anchor_, toward_));
}

double IconDripStage::wordsOpacity() const
{
    return DripGeometry::words(ooze(), pillSize(), anchor_, toward_).opacity;
}

QString IconDripStage::noticeKind() const
{
    if (!notice_)
        return {};
    // Indexed by the notice's kind, so the names must keep the order of that enumeration, with one
    // for each value.
    static const char* const names[] = {"arrival",       "parcel",  "parcelStuck",   "session",
                                        "sessionFailed", "noSpace", "parcelDamaged", "receiving"};
    return QString::fromLatin1(names[int(notice_->kind())]);
}

QString IconDripStage::faceLook() const
{
    switch (face_.look) {
    case NoticeFace::Look::thing:
        return QStringLiteral("thing");
    case NoticeFace::Look::prompt:
        return QStringLiteral("prompt");
    case NoticeFace::Look::symbol:
        return QStringLiteral("symbol");
    case NoticeFace::Look::blank:
        break;
    }
    return QStringLiteral("blank");
}

QString IconDripStage::faceFile() const
{
    return face_.file ? QString::fromStdString(face_.file->string()) : QString{};
}

QString IconDripStage::faceKind() const
{
    return kindWord(face_.kind);
}

QVariantMap IconDripStage::dragData() const
{
    const Arrival* arrival = notice_ ? notice_->arrival() : nullptr;
    if (!arrival)
        return {};
    // A file goes before text. Its address is percent-encoded, as a URI list requires: a space
    // becomes %20.
    if (arrival->url)
        return {{QStringLiteral("text/uri-list"),
                 QUrl::fromLocalFile(QString::fromStdString(arrival->url->string())).toString(QUrl::FullyEncoded)}};
    return {{QStringLiteral("text/plain"), arrival->text.value_or(QString{})}};
}

QVariantList IconDripStage::buttons() const
{
    QVariantList out;
    for (const auto& button : words_.buttons)
        out.push_back(QVariantMap{{QStringLiteral("label"), button.label},
                                  {QStringLiteral("symbol"), button.symbol},
                                  {QStringLiteral("tip"), button.tip}});
    return out;
}

} // namespace plivok
