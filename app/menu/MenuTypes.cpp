/*
 * Registers the people types, then the menu's own, inside a static initializer that runs once per
 * process.
 */
#include "app/menu/MenuTypes.h"

#include "app/people/PeopleTypes.h"

void qml_register_types_Plivok_Menu();

namespace plivok {

void registerMenuTypes()
{
    static const bool registered = [] {
        registerPeopleTypes();
        qml_register_types_Plivok_Menu();
        return true;
    }();
    (void)registered;
}

} // namespace plivok
