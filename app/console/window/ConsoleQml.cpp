/*
 * Prepares a QML engine for the console: install() sees to the type registration, then adds the
 * resource path under which the engine looks for modules. Registration runs once, while the path
 * is added to each engine passed in.
 */
#include "app/console/window/ConsoleQml.h"

#include <QQmlEngine>

// Qt's build tooling generates these functions, naming each after its module's URI with
// underscores for the dots.
void qml_register_types_Plivok_Console();
void qml_register_types_Plivok_Console_Look();
void qml_register_types_Plivok_Console_Moderation();
void qml_register_types_Plivok_Console_Statistics();
void qml_register_types_Plivok_Console_Window();

namespace plivok::ConsoleQml {

void registerTypes()
{
    // The modules live in static libraries, so nothing else would pull their registrations in.
    static const bool registered = [] {
        qml_register_types_Plivok_Console();
        qml_register_types_Plivok_Console_Look();
        qml_register_types_Plivok_Console_Moderation();
        qml_register_types_Plivok_Console_Statistics();
        qml_register_types_Plivok_Console_Window();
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
