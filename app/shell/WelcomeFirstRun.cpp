/*
 * Chooses the first-run card at start-up and builds the window that shows it. decide() has to run
 * before makeWindow(), because the chosen step travels between them in step_; markDone() writes a
 * setting and leaves step_ as it is.
 */
#include "app/shell/WelcomeFirstRun.h"

#include "app/shell/WelcomeFront.h"
#include "app/welcome/MacWelcomeFlow.h"
#include "app/welcome/WelcomeWindow.h"
#include "base/Log.h"
#include "platform/Settings.h"

namespace plivok {

namespace {
constexpr Log log{"powitanie"};
}

ShellFirstRun::Decision WelcomeFirstRun::decide(bool afterHandoff)
{
    const auto facts = MacWelcomeFlow::readFacts(parts_.station, parts_.settings, true, parts_.login);
    // The installer showed the hello card already.
    step_ = afterHandoff ? MacWelcome::step(MacWelcomeStep::hello, facts) : MacWelcome::firstStep(facts);
    return {.done = facts.done, .permissionsAsked = facts.permissionsAsked, .hasStep = step_.has_value()};
}

void WelcomeFirstRun::markDone()
{
    // A settings error is logged and goes no further, so a failed write does not interrupt the
    // caller.
    try {
        parts_.settings.setBoolean(u"powitanieGotowe", true);
    } catch (const SettingsError& error) {
        log.warning("nie zapisano końca powitania: %1", QString::fromUtf8(error.what()));
    }
}

std::unique_ptr<ShellWelcome> WelcomeFirstRun::makeWindow(std::function<std::optional<QRect>()> iconFrame,
                                                          std::function<void(bool)> highlight)
{
    auto flow = std::make_unique<MacWelcomeFlow>(
        parts_.station, parts_.settings, step_,
        MacWelcomeFlow::Services{.login = parts_.login, .clock = parts_.clock, .downloads = parts_.downloads});
    auto window = std::make_unique<WelcomeWindow>(
        std::move(flow),
        [iconFrame = std::move(iconFrame)]() -> std::optional<QRectF> {
            // An empty iconFrame function and a frame that is not known both become nullopt, so
            // the window has one case to handle.
            if (const auto frame = iconFrame ? iconFrame() : std::nullopt)
                return QRectF(*frame);
            return std::nullopt;
        },
        std::move(highlight), parts_.ui);
    return std::make_unique<WelcomeFront>(std::move(window));
}

} // namespace plivok
