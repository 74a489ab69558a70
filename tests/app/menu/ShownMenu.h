#pragma once

#include "app/menu/MenuModel.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

#include <gtest/gtest.h>

namespace plivok::test {

/// The menu's whole content for `model`, shown in `window` at the popover's width; nothing (and a
/// failure) when it does not load.
inline std::unique_ptr<QQuickItem> showMenuView(QQmlEngine& engine, QQuickWindow& window, MenuModel& model)
{
    QQmlComponent component{&engine, QUrl{QStringLiteral("qrc:/qt/qml/Plivok/Menu/MenuView.qml")}};
    EXPECT_FALSE(component.isError()) << component.errorString().toStdString();
    std::unique_ptr<QQuickItem> view{qobject_cast<QQuickItem*>(
        component.createWithInitialProperties({{QStringLiteral("menu"), QVariant::fromValue(&model)}}))};
    if (!view)
        return nullptr;
    view->setParentItem(window.contentItem());
    window.resize(320, 600);
    window.show();
    return view;
}

} // namespace plivok::test
