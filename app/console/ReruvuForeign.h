#pragma once

#include "kit/console/Reruvu.h"

#include <QObject>
#include <QtQml/qqml.h>

namespace plivok {

/// Makes the console model known to QML as `Reruvu`, so that views can take it as a typed property.
/// The application makes the one model; QML never does.
struct ReruvuForeign {
    Q_GADGET
    QML_FOREIGN(plivok::Reruvu)
    QML_NAMED_ELEMENT(Reruvu)
    QML_UNCREATABLE("The application makes the console model.")
};

} // namespace plivok
