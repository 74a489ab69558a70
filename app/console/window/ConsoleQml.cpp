#include "app/console/ConsoleQml.h"

#include <QQmlEngine>

void qml_register_types_Plivok_Console();

namespace plivok::ConsoleQml {

void registerTypes()
{
    // The module lives in a static library, so nothing else would pull its registrations in.
    static const bool registered = [] {
        qml_register_types_Plivok_Console();
        return true;
    }();
    (void)registered;
}

void install(QQmlEngine& engine)
{
    registerTypes();
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

} // namespace plivok::ConsoleQml
