#include "app/menu/MenuTypes.h"

void qml_register_types_Plivok_Menu();

namespace plivok {

void registerMenuTypes()
{
    static const bool registered = [] {
        qml_register_types_Plivok_Menu();
        return true;
    }();
    (void)registered;
}

} // namespace plivok
