#pragma once

#include <QQmlComponent>
#include <QQuickItem>
#include <QVariantMap>

#include <memory>

namespace plivok::QmlItem {

/// The component's root made with these properties, owned by the caller. Nothing when it cannot be made or
/// its root is not an item; the component's errorString() then says why, and nothing it made is left over.
[[nodiscard]] std::unique_ptr<QQuickItem> make(QQmlComponent& component, const QVariantMap& properties);

} // namespace plivok::QmlItem
