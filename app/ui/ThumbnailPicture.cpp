/*
 * Shows the thumbnail of a file, cropped or fitted, with rounded corners and a tilt.
 * componentComplete() creates the loader and starts the first load; after that a new file or kind
 * starts another through reload(). The loader calls back when its picture changes, which schedules
 * a paint and emits loadedChanged if a picture has appeared or gone. paint() draws only what the
 * loader holds.
 */
#include "app/ui/ThumbnailPicture.h"

#include "app/ui/ThumbnailLoader.h"
#include "app/ui/Tiles.h"
#include "app/ui/UiEnvironment.h"

#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace plivok {

ThumbnailPicture::ThumbnailPicture(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

ThumbnailPicture::~ThumbnailPicture() = default;

void ThumbnailPicture::setFile(const QString& file)
{
    if (file_ == file)
        return;
    file_ = file;
    reload();
    emit fileChanged();
}

void ThumbnailPicture::setKind(const QString& kind)
{
    if (kind_ == kind)
        return;
    kind_ = kind;
    reload();
    emit kindChanged();
}

void ThumbnailPicture::setSide(double side)
{
    if (side_ == side)
        return;
    side_ = side;
    emit sideChanged();
}

void ThumbnailPicture::setFills(bool fills)
{
    if (fills_ == fills)
        return;
    fills_ = fills;
    update();
    emit fillsChanged();
}

void ThumbnailPicture::setRadius(double radius)
{
    if (radius_ == radius)
        return;
    radius_ = radius;
    update();
    emit radiusChanged();
}

void ThumbnailPicture::setTilt(double tilt)
{
    if (tilt_ == tilt)
        return;
    tilt_ = tilt;
    update();
    emit tiltChanged();
}

void ThumbnailPicture::setFace(const QSizeF& face)
{
    if (face_ == face)
        return;
    face_ = face;
    update();
    emit faceChanged();
}

bool ThumbnailPicture::loaded() const
{
    return loader_ && loader_->image();
}

void ThumbnailPicture::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    loader_ = std::make_unique<ThumbnailLoader>(UiEnvironment::of(this).previews(), [this] {
        update();
        if (loaded() != wasLoaded_) {
            wasLoaded_ = loaded();
            emit loadedChanged();
        }
    });
    // The setters that ran before this point started no load, since reload() returns early without
    // a loader.
    reload();
}

void ThumbnailPicture::reload()
{
    if (!loader_)
        return; // until the component is complete every property may still change
    std::optional<std::filesystem::path> path;
    if (!file_.isEmpty()) {
        const QUrl url{file_};
        const auto local = url.isLocalFile() ? url.toLocalFile() : file_;
        path = std::filesystem::path{local.toStdString()};
    }
    loader_->show(path, Tiles::kindNamed(kind_), Tiles::previewPixels(side_));
}

void ThumbnailPicture::paint(QPainter* painter)
{
    if (!loader_)
        return;
    const auto& shown = loader_->image();
    if (!shown)
        return;
    const QImage& image = *shown;
    const QRectF item = boundingRect();
    const QSizeF faceSize = face_.isEmpty() ? item.size() : face_;
    // Centred on the origin, since the painter is moved to the item's centre before it turns; the
    // tilt then goes around the middle of the face.
    const QRectF bounds{QPointF{-faceSize.width() / 2, -faceSize.height() / 2}, faceSize};
    if (bounds.isEmpty() || image.isNull())
        return;
    painter->translate(item.center());
    painter->rotate(tilt_);
    // For a 400 by 200 image in a 100 by 100 face, fitting gives 100 by 50 and filling 200 by 100,
    // of which 50 is cut off at each side.
    const QSizeF size =
        image.size().toSizeF().scaled(bounds.size(), fills_ ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    const QRectF target{bounds.center() - QPointF(size.width() / 2, size.height() / 2), size};
    // Filled through a brush rather than clipped: a clip has hard edges, which show once turned.
    QPainterPath outline;
    if (radius_ > 0)
        outline.addRoundedRect(bounds, radius_, radius_);
    else
        outline.addRect(bounds);
    QPainterPath picture;
    picture.addRect(target);
    // A brush repeats its picture, and smoothing would blend the far edge into this one: the picture
    // reaches a point past the edges it is cut to.
    const QRectF stretched = target.adjusted(-1, -1, 1, 1);
    QBrush brush{image};
    // Maps image pixels to points: the scale acts first, then the shift. A target 100 points wide
    // is stretched to 102, so a 400-pixel width is scaled by 0.255.
    brush.setTransform(QTransform::fromTranslate(stretched.x(), stretched.y())
                           .scale(stretched.width() / image.width(), stretched.height() / image.height()));
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    // The overlap leaves the bands beside a fitted picture empty and cuts a filling one to the
    // face.
    painter->drawPath(outline.intersected(picture));
}

} // namespace plivok
