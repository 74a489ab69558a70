/*
 * Registers the QML types on the first call, through a static initialiser that later calls skip.
 */
#include "app/people/PeopleTypes.h"

void qml_register_types_Plivok_People();

namespace plivok {

void registerPeopleTypes()
{
    static const bool registered = [] {
        qml_register_types_Plivok_People();
        return true;
    }();
    (void)registered;
}

} // namespace plivok
