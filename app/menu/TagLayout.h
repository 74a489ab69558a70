/*
 * Declares the QML singleton through which the tag's look and movement are read. Fixed measures
 * are properties; whatever depends on the phase or on reduced motion is an invokable that gets
 * both as arguments, so a binding is evaluated again when the properties it passes in change.
 */
#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace plivok {

/// The hanging tag's rules for QML: `TagLayout.hang(phase, lowered, reduceMotion)`. Each forwards to
/// TagRules; a phase is MacLinka's phase as its number, and a motion is {duration, curve}.
class TagLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double cardHeight READ cardHeight CONSTANT)
    Q_PROPERTY(double cornerRadius READ cornerRadius CONSTANT)
    Q_PROPERTY(double eyeletX READ eyeletX CONSTANT)
    Q_PROPERTY(double eyeletY READ eyeletY CONSTANT)
    Q_PROPERTY(double ringSide READ ringSide CONSTANT)
    Q_PROPERTY(double stringWidth READ stringWidth CONSTANT)
    Q_PROPERTY(double stringTop READ stringTop CONSTANT)
    Q_PROPERTY(double reachAbove READ reachAbove CONSTANT)
    Q_PROPERTY(double reachBelow READ reachBelow CONSTANT)
    Q_PROPERTY(double gapAfter READ gapAfter CONSTANT)

public:
    // The defaulted parent makes the type default-constructible, which the QML engine needs to
    // create the singleton itself.
    explicit TagLayout(QObject* parent = nullptr) : QObject(parent) {}

    // These getters back CONSTANT properties without a notify signal, so their values must not
    // change while the program runs.
    [[nodiscard]] static double cardHeight();
    [[nodiscard]] static double cornerRadius();
    [[nodiscard]] static double eyeletX();
    [[nodiscard]] static double eyeletY();
    [[nodiscard]] static double ringSide();
    [[nodiscard]] static double stringWidth();
    [[nodiscard]] static double stringTop();
    [[nodiscard]] static double reachAbove();
    [[nodiscard]] static double reachBelow();
    [[nodiscard]] static double gapAfter();

    /// {y, angle, opacity}
    Q_INVOKABLE QVariantMap hang(int phase, bool lowered, bool reduceMotion) const;
    // The length for a card at y; a falling card gives 0 whatever its y.
    Q_INVOKABLE double stringHeight(double y, int phase) const;
    Q_INVOKABLE QVariantMap lowering(bool reduceMotion) const;
    Q_INVOKABLE QVariantMap cardMotion(int phase, bool reduceMotion) const;
    Q_INVOKABLE QVariantMap stringMotion(int phase, bool reduceMotion) const;
    Q_INVOKABLE QVariantMap reflow(bool reduceMotion) const;
};

} // namespace plivok
