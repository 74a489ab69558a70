#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace plivok {

class ThumbnailLoader;

/// The loaded picture of a thumbnail tile, drawn inside the item's rounded rectangle: filling it (cut
/// by the corners) or fitted inside it. Shows nothing until a picture arrives; `loaded` says when.
class ThumbnailPicture : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    /// A local path or a file URL; empty for none.
    Q_PROPERTY(QString file READ file WRITE setFile NOTIFY fileChanged)
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
    /// The tile's edge in points; the picture is asked for at twice that, at scale 2.
    Q_PROPERTY(double side READ side WRITE setSide NOTIFY sideChanged)
    Q_PROPERTY(bool fills READ fills WRITE setFills NOTIFY fillsChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
    /// Degrees clockwise about the item's centre. The picture is painted already turned, with smooth
    /// edges, since the software renderer steps the edges of a turned item.
    Q_PROPERTY(double tilt READ tilt WRITE setTilt NOTIFY tiltChanged)
    /// The picture's own rectangle, centred in the item before it turns; empty for the item's size. A
    /// tilted picture needs an item large enough to hold its turned corners.
    Q_PROPERTY(QSizeF face READ face WRITE setFace NOTIFY faceChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)

public:
    explicit ThumbnailPicture(QQuickItem* parent = nullptr);
    ~ThumbnailPicture() override;

    [[nodiscard]] QString file() const { return file_; }
    void setFile(const QString& file);
    [[nodiscard]] QString kind() const { return kind_; }
    void setKind(const QString& kind);
    [[nodiscard]] double side() const { return side_; }
    void setSide(double side);
    [[nodiscard]] bool fills() const { return fills_; }
    void setFills(bool fills);
    [[nodiscard]] double radius() const { return radius_; }
    void setRadius(double radius);
    [[nodiscard]] double tilt() const { return tilt_; }
    void setTilt(double tilt);
    [[nodiscard]] QSizeF face() const { return face_; }
    void setFace(const QSizeF& face);
    [[nodiscard]] bool loaded() const;

    void paint(QPainter* painter) override;
    void componentComplete() override;

signals:
    void fileChanged();
    void kindChanged();
    void sideChanged();
    void fillsChanged();
    void radiusChanged();
    void tiltChanged();
    void faceChanged();
    void loadedChanged();

private:
    void reload();

    QString file_;
    QString kind_ = QStringLiteral("file");
    double side_ = 38;
    bool fills_ = true;
    double radius_ = 0;
    double tilt_ = 0;
    QSizeF face_;
    bool wasLoaded_ = false;
    std::unique_ptr<ThumbnailLoader> loader_;
};

} // namespace plivok
