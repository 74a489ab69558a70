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
    if (!loader_ || !loader_->image())
        return;
    const auto& image = *loader_->image();
    const QRectF bounds = boundingRect();
    if (bounds.isEmpty() || image.isNull())
        return;
    const QSizeF size =
        image.size().toSizeF().scaled(bounds.size(), fills_ ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    const QRectF target{bounds.center() - QPointF(size.width() / 2, size.height() / 2), size};
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    if (radius_ > 0) {
        QPainterPath clip;
        clip.addRoundedRect(bounds, radius_, radius_);
        painter->setClipPath(clip);
    } else {
        painter->setClipRect(bounds);
    }
    painter->drawImage(target, image);
}

} // namespace plivok
