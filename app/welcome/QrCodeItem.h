#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace plivok {

/// The QR code of a text, drawn at the item's size with hard module edges: `QrCode { text: link }`.
/// Draws nothing when no code can be made.
class QrCodeItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(QrCode)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool drawn READ drawn NOTIFY textChanged)

public:
    explicit QrCodeItem(QQuickItem* parent = nullptr);

    [[nodiscard]] QString text() const { return text_; }
    void setText(const QString& text);
    [[nodiscard]] bool drawn() const { return image_.has_value(); }

    void paint(QPainter* painter) override;

signals:
    void textChanged();

private:
    QString text_;
    std::optional<QImage> image_;
};

} // namespace plivok
