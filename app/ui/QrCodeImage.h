#pragma once

#include "app/ui/QrCode.h"

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace plivok {

/// The QR code of `text`, stretched to the item with every module a crisp square. Draws nothing, and
/// says so in `valid`, when the text cannot be encoded.
class QrCodeImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(QrImage)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY textChanged)

public:
    explicit QrCodeImage(QQuickItem* parent = nullptr);

    [[nodiscard]] QString text() const { return text_; }
    void setText(const QString& text);
    [[nodiscard]] bool valid() const { return code_.has_value(); }

    void paint(QPainter* painter) override;

signals:
    void textChanged();

private:
    QString text_;
    std::optional<QrCode> code_;
};

} // namespace plivok
