#include "app/shell/StatusBarFront.h"

#include "app/hub/Postbox.h"
#include "app/hub/Station.h"
#include "app/shell/WelcomeFront.h"
#include "app/statusbar/ClipboardWriter.h"

#include <QQuickWindow>

namespace plivok {

/// The popover as the status bar drives it; the status bar tells the Station of each opening and closing.
class StatusBarFront::PopoverMenu final : public StatusBar::Menu {
public:
    explicit PopoverMenu(MenuPopover& popover) : popover_(popover)
    {
        QObject::connect(&popover, &MenuPopover::openChanged, &popover, [this](bool open) {
            if (openChanged)
                openChanged(open);
        });
    }

    void open(const StatusItem& item) override { popover_.open(item.anchor()); }
    void close() override { popover_.close(); }
    [[nodiscard]] bool isOpen() const override { return popover_.isOpen(); }
    /// The popover follows its own content's height.
    void setHeight(double) override {}
    [[nodiscard]] QWindow* window() const override { return &popover_.window(); }

private:
    MenuPopover& popover_;
};

StatusBarFront::StatusBarFront(Parts parts)
    : station_(parts.station),
      desktop_({.opener = parts.opener,
                .actions = parts.station.systemActions(),
                .media = parts.media,
                .downloads = parts.downloads}),
      menuStation_(parts.station, parts.clipboard, parts.postbox),
      popover_(parts.engine, menuStation_, desktop_, parts.clock),
      menu_(std::make_unique<PopoverMenu>(popover_))
{
    bar_ = std::make_unique<StatusBar>(StatusBar::Parts{
        .station = parts.station,
        .clock = parts.clock,
        .menu = *menu_,
        .clipboard = parts.clipboard,
        .opener = &parts.opener,
        .downloads = parts.downloads,
        .previews = std::move(parts.previews),
        .reduceMotion = [reduce = parts.reduceMotion] { return reduce; },
        .paste = {},
        .hidden = parts.hidden,
    });
    changes_ = parts.station.changed.listen([this] { bar_->refresh(); });
}

StatusBarFront::~StatusBarFront() = default;

void StatusBarFront::setItemVisible(bool visible)
{
    bar_->item().setVisible(visible);
}

void StatusBarFront::setWelcome(ShellWelcome* welcome)
{
    if (auto* front = dynamic_cast<WelcomeFront*>(welcome))
        bar_->welcome = front->atIcon();
    else
        bar_->welcome.reset();
}

void StatusBarFront::openPopover()
{
    bar_->openPopover();
}

std::optional<QRect> StatusBarFront::iconFrame() const
{
    return bar_->item().geometry();
}

void StatusBarFront::reveal(Revealer::Screen screen)
{
    popover_.showScreen(screen == Revealer::Screen::devices ? QStringLiteral("devices") : QStringLiteral("tabs"));
    bar_->openPopover();
}

} // namespace plivok
