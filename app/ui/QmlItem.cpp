/*
 * Makes a component's root object and passes it on only as an item, deleting a root of any other
 * type.
 */
#include "app/ui/QmlItem.h"

namespace plivok {

std::unique_ptr<QQuickItem> QmlItem::make(QQmlComponent& component, const QVariantMap& properties)
{
    std::unique_ptr<QObject> made{component.createWithInitialProperties(properties)};
    if (!qobject_cast<QQuickItem*>(made.get()))
        return nullptr;
    return std::unique_ptr<QQuickItem>{static_cast<QQuickItem*>(made.release())};
}

} // namespace plivok
