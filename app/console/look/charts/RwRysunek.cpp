#include "app/console/look/charts/RwRysunek.h"

#include "base/Await.h"

#include <QPainter>
#include <QPen>
#include <QPromise>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QThreadPool>

#include <atomic>
#include <cmath>

namespace plivok {

namespace {

std::atomic<int> waitingItems{0};

const std::vector<RwZnak>& noMarks()
{
    static const std::vector<RwZnak> none;
    return none;
}

// Two threads of its own: every thread that allocates gets an allocator arena of its own, which stays.
QThreadPool& drawingThreads()
{
    static QThreadPool* pool = keptPool(QStringLiteral("RwRysunek"), 2);
    return *pool;
}

} // namespace

RwSzkic::RwSzkic(std::vector<RwZnak> marks) : marks_(std::make_shared<const std::vector<RwZnak>>(std::move(marks))) {}

const std::vector<RwZnak>& RwSzkic::marks() const
{
    return marks_ ? *marks_ : noMarks();
}

void RwSzkic::paint(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    for (const auto& mark : marks()) {
        if (mark.points.isEmpty())
            continue;
        QColor colour = mark.colour;
        colour.setAlphaF(float(colour.alphaF() * mark.opacity));
        if (mark.filled) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawPolygon(mark.points);
            continue;
        }
        QPen pen(colour, mark.width, Qt::SolidLine, mark.cap, mark.join);
        if (!mark.dash.isEmpty())
            pen.setDashPattern(mark.dash);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(mark.points);
    }
}

QVariant RwSzkic::variant() const
{
    return QVariant::fromValue(*this);
}

RwSzkic RwSzkic::of(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<RwSzkic>() ? value.value<RwSzkic>() : RwSzkic{};
}

RwRysunek::RwRysunek(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    connect(&watcher_, &QFutureWatcher<QImage>::finished, this, &RwRysunek::done);
}

RwRysunek::~RwRysunek()
{
    // A picture still being drawn is let go: it holds copies of all it needs.
    waiting(false);
}

void RwRysunek::setSzkic(const QVariant& value)
{
    const auto szkic = RwSzkic::of(value);
    if (szkic == szkic_)
        return;
    szkic_ = szkic;
    emit szkicChanged();
    want();
}

int RwRysunek::inFlight()
{
    return waitingItems.load();
}

QImage RwRysunek::draw(const RwSzkic& szkic, QSizeF size, qreal ratio)
{
    if (size.isEmpty())
        return {};
    const QSize pixels{int(std::ceil((size.width() + 2 * margin) * ratio)),
                       int(std::ceil((size.height() + 2 * margin) * ratio))};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.translate(margin, margin);
        szkic.paint(painter);
    }
    // The raster engine that painted an image stays with it, and with the engine its stroker's and
    // rasterizer's buffers, grown for the longest line it stroked: for a thousand-point line with round
    // joins several times the picture's own pixels. The picture that is kept is a copy that no engine ever
    // painted, and the engine goes with the image it painted.
    return image.copy();
}

RwRysunek::Key RwRysunek::wanted() const
{
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1;
    const QSize pixels{int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio))};
    if (!window() || szkic_.isEmpty() || pixels.isEmpty())
        return {.szkic = {}, .pixels = {}, .ratio = 1};
    return {.szkic = szkic_, .pixels = pixels, .ratio = ratio};
}

void RwRysunek::waiting(bool waits)
{
    if (waits == counted_)
        return;
    counted_ = waits;
    waitingItems += waits ? 1 : -1;
}

// Any input changed: the picture is drawn anew once this turn of the loop is over, so that changes that
// come together make one picture.
void RwRysunek::want()
{
    if (wanted() == shown_ && !watcher_.isRunning()) {
        waiting(false);
        return;
    }
    waiting(true);
    if (scheduled_)
        return;
    scheduled_ = true;
    QMetaObject::invokeMethod(this, &RwRysunek::start, Qt::QueuedConnection);
}

void RwRysunek::start()
{
    scheduled_ = false;
    if (watcher_.isRunning())
        return; // the picture in hand is looked at when it is done
    const Key key = wanted();
    if (key == shown_) {
        waiting(false);
        return;
    }
    if (key.szkic.isEmpty()) {
        shown_ = key;
        image_ = QImage();
        fresh_ = true;
        update();
        waiting(false);
        return;
    }
    drawing_ = key;
    auto promise = std::make_shared<QPromise<QImage>>();
    watcher_.setFuture(promise->future());
    drawingThreads().start([promise, key] {
        promise->start();
        promise->addResult(draw(key.szkic, QSizeF(key.pixels) / key.ratio, key.ratio));
        promise->finish();
    });
}

void RwRysunek::done()
{
    const auto future = watcher_.future();
    const Key drawn = drawing_;
    drawing_ = {};
    if (drawn == wanted() && future.resultCount() > 0) {
        shown_ = drawn;
        image_ = future.result();
        fresh_ = true;
        update();
    }
    // Dropped when something changed meanwhile: the newer picture is drawn now.
    watcher_.setFuture(QFuture<QImage>());
    want();
}

void RwRysunek::geometryChange(const QRectF& now, const QRectF& before)
{
    QQuickItem::geometryChange(now, before);
    if (now.size() != before.size())
        want();
}

void RwRysunek::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickItem::itemChange(change, data);
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged)
        want();
}

void RwRysunek::releaseResources()
{
    // The window let go of the picture's node: the next one gets a texture of its own.
    fresh_ = !image_.isNull();
}

QSGNode* RwRysunek::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    auto* node = static_cast<QSGImageNode*>(old);
    if (image_.isNull()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        fresh_ = true;
    }
    if (fresh_) {
        node->setTexture(window()->createTextureFromImage(image_));
        fresh_ = false;
    }
    node->setRect(QRectF(QPointF(-margin, -margin), image_.deviceIndependentSize()));
    node->setSourceRect(QRectF(QPointF(0, 0), QSizeF(image_.size())));
    return node;
}

} // namespace plivok
