#pragma once

#include "app/ui/SpringSpec.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace plivok {

/// The first-run cards' wording and gestures for QML: `CardRules.installButton(replaces, downgrade)`.
class CardRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// A card thrown and let go comes back on this.
    Q_PROPERTY(plivok::SpringSpec* throwBack MEMBER throwBack_ CONSTANT)
    /// A permission row's answer comes in on this.
    Q_PROPERTY(plivok::SpringSpec* answer MEMBER answer_ CONSTANT)
    /// The first item falls into its slot on this.
    Q_PROPERTY(plivok::SpringSpec* fall MEMBER fall_ CONSTANT)

public:
    explicit CardRules(bool reduceMotion = false, QObject* parent = nullptr);
    static CardRules* create(QQmlEngine* engine, QJSEngine* script);

    /// `replaces` empty for a first install.
    Q_INVOKABLE QString installButton(const QString& replaces, bool downgrade) const;
    Q_INVOKABLE QString installStatus(const QString& replaces, bool downgrade) const;
    /// `kind` is an item kind's raw value.
    Q_INVOKABLE QString arrivalText(const QString& kind, bool outsideDownloads) const;
    Q_INVOKABLE QString throwTitle() const;
    Q_INVOKABLE QString pasteTitle() const;

    /// How far the card moves for a vertical drag of `translation` (negative upwards): all the way up,
    /// a little down.
    Q_INVOKABLE double follow(double translation) const;
    /// Where a drag let go at `velocity` points per second would come to rest.
    Q_INVOKABLE double predictedEnd(double translation, double velocity) const;
    /// Whether a drag let go there throws the card away.
    Q_INVOKABLE bool throws(double translation, double predictedEnd) const;

private:
    SpringSpec* throwBack_;
    SpringSpec* answer_;
    SpringSpec* fall_;
};

} // namespace plivok
