#pragma once

#include "app/ui/Spring.h"

#include <QEasingCurve>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace plivok {

/// One spring of the look as QML sees it: `PaperAnimation { spring: Paper.settle }`.
class SpringSpec : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(double response READ response CONSTANT)
    Q_PROPERTY(double damping READ damping CONSTANT)
    Q_PROPERTY(int duration READ duration CONSTANT)
    Q_PROPERTY(QEasingCurve curve READ curve CONSTANT)

public:
    /// With `reduced`, animations that follow it become a short ease instead.
    SpringSpec(const Spring& spring, bool reduced, QObject* parent);

    [[nodiscard]] double response() const { return spring_.response; }
    [[nodiscard]] double damping() const { return spring_.damping; }
    /// Milliseconds an animation that follows it runs: until it settles.
    [[nodiscard]] int duration() const { return duration_; }
    [[nodiscard]] QEasingCurve curve() const;
    [[nodiscard]] const Spring& spring() const { return spring_; }

private:
    Spring spring_;
    bool reduced_;
    int duration_;
};

} // namespace plivok
