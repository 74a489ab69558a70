/*
 * Relays height requests from the content to the installed callback and announces changes of the
 * settled state.
 */
#include "app/ui/MenuWindow.h"

#include "app/ui/Look.h"
#include "app/ui/Paging.h"

namespace plivok {

MenuWindow::MenuWindow(QObject* parent) : QObject(parent) {}

void MenuWindow::setSettled(bool settled)
{
    if (settled_ == settled)
        return;
    settled_ = settled;
    emit settledChanged();
}

void MenuWindow::resize(double height) const
{
    if (resize_)
        resize_(height);
}

void MenuWindow::setResize(std::function<void(double)> resize)
{
    resize_ = std::move(resize);
}

std::optional<QSizeF> MenuWindow::contentSizeFor(double height, double scale, QSizeF current)
{
    // Only the height is rounded; the width is the fixed popoverWidth, so a `current` of another
    // width also yields a new size.
    const QSizeF wanted{look::popoverWidth, Paging::toDevicePixels(height, scale)};
    if (current == wanted)
        return std::nullopt;
    return wanted;
}

} // namespace plivok
