/*
 * Gives the start-up and the status bar their own interfaces to one welcome window, which
 * WelcomeFront owns.
 */
#include "app/shell/WelcomeFront.h"

#include "app/welcome/WelcomeWindow.h"

namespace plivok {

// Forwards to the window through a plain reference, so it must not be used once the window is
// gone.
class WelcomeFront::AtIcon final : public StatusBar::Welcome {
public:
    explicit AtIcon(WelcomeWindow& window) : window_(window) {}

    [[nodiscard]] bool hasStep() const override { return window_.flow().step().has_value(); }
    [[nodiscard]] bool shown() const override { return window_.stage().shown(); }
    void putAway() override { window_.putAway(); }
    void show() override { window_.show(); }
    void arrived(const Arrival& arrival) override { window_.flow().noteArrival(arrival); }

private:
    WelcomeWindow& window_;
};

WelcomeFront::WelcomeFront(std::unique_ptr<WelcomeWindow> window)
    : window_(std::move(window)), atIcon_(std::make_shared<AtIcon>(*window_))
{
    window_->onFinish = [this](bool openMenu) {
        // Looked up at the time of the call, so the handler may be set after construction.
        if (onFinish)
            onFinish(openMenu);
    };
}

WelcomeFront::~WelcomeFront()
{
    // The callback captures this, so it is cut first. The adapter is released while the window
    // still exists, so weak holders find nothing to lock afterwards.
    window_->onFinish = nullptr;
    atIcon_.reset();
}

void WelcomeFront::show()
{
    window_->show();
}

} // namespace plivok
