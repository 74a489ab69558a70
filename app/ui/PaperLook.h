/*
 * Hands the constants of plivok::look to QML as read-only properties of one singleton. Colours,
 * sizes and font names come from static getters that read the constant on each call, while the
 * springs are objects made in the constructor and exposed straight from their fields. Every
 * property is CONSTANT and has no change signal, so bindings would not notice a value that changed
 * later. A new value therefore needs its constant, its getter or field, and its Q_PROPERTY to
 * agree.
 */
#pragma once

#include "app/ui/Look.h"
#include "app/ui/SpringSpec.h"

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// Declarations suffice here, since create() takes both types only by pointer.
class QQmlEngine;
class QJSEngine;

namespace plivok {

/// The look's constants for QML, one set per engine: `Paper.ink`, `Paper.settle`, `Paper.family`.
class PaperLook : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Paper)
    QML_SINGLETON

    Q_PROPERTY(QColor paper READ paperColour CONSTANT)
    Q_PROPERTY(QColor paperDeep READ paperDeepColour CONSTANT)
    Q_PROPERTY(QColor ink READ inkColour CONSTANT)
    Q_PROPERTY(QColor inkSoft READ inkSoftColour CONSTANT)
    Q_PROPERTY(QColor inkFaint READ inkFaintColour CONSTANT)
    Q_PROPERTY(QColor alarm READ alarmColour CONSTANT)
    Q_PROPERTY(QVariantList deck READ deckColours CONSTANT)
    Q_PROPERTY(QColor warningText READ warningTextColour CONSTANT)
    Q_PROPERTY(QColor warningFill READ warningFillColour CONSTANT)
    Q_PROPERTY(QColor warningEdge READ warningEdgeColour CONSTANT)
    Q_PROPERTY(QColor armedRed READ armedRedColour CONSTANT)
    Q_PROPERTY(QColor failureText READ failureTextColour CONSTANT)
    Q_PROPERTY(QColor popover READ popoverColour CONSTANT)
    Q_PROPERTY(QColor secondary READ secondaryColour CONSTANT)
    Q_PROPERTY(QColor systemRed READ systemRedColour CONSTANT)

    Q_PROPERTY(double popoverWidth READ popoverWidth CONSTANT)
    Q_PROPERTY(double cardWidth READ cardWidth CONSTANT)
    Q_PROPERTY(double cardHeight READ cardHeight CONSTANT)
    Q_PROPERTY(double cardRadius READ cardRadius CONSTANT)
    Q_PROPERTY(double rowRadius READ rowRadius CONSTANT)
    Q_PROPERTY(QString family READ family CONSTANT)
    Q_PROPERTY(QString monoFamily READ monoFamily CONSTANT)

    Q_PROPERTY(plivok::SpringSpec* menuSpring MEMBER menuSpring_ CONSTANT)
    Q_PROPERTY(plivok::SpringSpec* settle MEMBER settle_ CONSTANT)
    Q_PROPERTY(plivok::SpringSpec* deckSpring MEMBER deckSpring_ CONSTANT)
    Q_PROPERTY(plivok::SpringSpec* pop MEMBER pop_ CONSTANT)
    Q_PROPERTY(plivok::SpringSpec* press MEMBER press_ CONSTANT)
    Q_PROPERTY(plivok::SpringSpec* armed MEMBER armed_ CONSTANT)
    Q_PROPERTY(plivok::SpringSpec* digits MEMBER digits_ CONSTANT)

    /// Springs become short eases and decorative motion stops.
    Q_PROPERTY(bool reduceMotion READ reduceMotion CONSTANT)

public:
    /// Not constructible without arguments, so that QML makes it through create() and its engine's
    /// setting of reduced motion.
    explicit PaperLook(bool reduceMotion, QObject* parent = nullptr);
    // The QML engine calls this when it first needs the singleton; type registration finds it by
    // its name and these two parameters.
    static PaperLook* create(QQmlEngine* engine, QJSEngine* script);

    // The colour getters are static because they use no state of the object; each call converts
    // the constant to a new QColor.
    [[nodiscard]] static QColor paperColour() { return look::paper.qColor(); }
    [[nodiscard]] static QColor paperDeepColour() { return look::paperDeep.qColor(); }
    [[nodiscard]] static QColor inkColour() { return look::ink.qColor(); }
    [[nodiscard]] static QColor inkSoftColour() { return look::inkSoft.qColor(); }
    [[nodiscard]] static QColor inkFaintColour() { return look::inkFaint.qColor(); }
    [[nodiscard]] static QColor alarmColour() { return look::alarm.qColor(); }
    [[nodiscard]] static QVariantList deckColours();
    [[nodiscard]] static QColor warningTextColour() { return look::warningText.qColor(); }
    // This colour and the edge below carry their own opacity, 0.12 and 0.40, so whatever lies
    // beneath them shows through.
    [[nodiscard]] static QColor warningFillColour() { return look::warningFill.qColor(); }
    [[nodiscard]] static QColor warningEdgeColour() { return look::warningEdge.qColor(); }
    [[nodiscard]] static QColor armedRedColour() { return look::armedRed.qColor(); }
    // look::failureText is defined as look::warningText, so changing that constant changes both
    // properties.
    [[nodiscard]] static QColor failureTextColour() { return look::failureText.qColor(); }
    [[nodiscard]] static QColor popoverColour() { return look::popover.qColor(); }
    [[nodiscard]] static QColor secondaryColour() { return look::secondaryText.qColor(); }
    [[nodiscard]] static QColor systemRedColour() { return look::systemRed.qColor(); }
    // MenuWindow::contentSizeFor() takes the window's width from the same constant, so content
    // laid out to this value fits the window.
    [[nodiscard]] static double popoverWidth() { return look::popoverWidth; }
    [[nodiscard]] static double cardWidth() { return look::cardWidth; }
    [[nodiscard]] static double cardHeight() { return look::cardHeight; }
    [[nodiscard]] static double cardRadius() { return look::cardRadius; }
    [[nodiscard]] static double rowRadius() { return look::rowRadius; }
    [[nodiscard]] static QString family() { return look::family; }
    [[nodiscard]] static QString monoFamily() { return look::monoFamily; }
    [[nodiscard]] bool reduceMotion() const { return reduceMotion_; }

private:
    // Fixed at construction and equal to the value each spring was given, so QML's own checks
    // agree with the springs.
    bool reduceMotion_;
    // The properties name these fields through MEMBER, so renaming one means changing its
    // Q_PROPERTY as well.
    SpringSpec* menuSpring_;
    SpringSpec* settle_;
    SpringSpec* deckSpring_;
    SpringSpec* pop_;
    SpringSpec* press_;
    SpringSpec* armed_;
    SpringSpec* digits_;
};

} // namespace plivok
