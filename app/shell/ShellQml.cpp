#include "app/shell/ShellQml.h"

#include "app/welcome/WelcomeWindow.h"

#include <QQmlEngine>

void qml_register_types_Plivok_Shell();

namespace plivok {

void ShellQml::install(QQmlEngine& engine, UiEnvironment::Services services)
{
    // The module lives in a static library, so nothing else would pull its registrations in.
    static const bool registered = [] {
        qml_register_types_Plivok_Shell();
        return true;
    }();
    (void)registered;
    // The installer shows the first run's hello card.
    WelcomeWindow::registerQml();
    UiEnvironment::install(engine, std::move(services));
}

} // namespace plivok
