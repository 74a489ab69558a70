#include "app/shell/ConsoleFront.h"

#include "app/console/window/ReruvuOkno.h"
#include "app/console/window/lock/ConsolePrompt.h"
#include "app/console/window/popover/ReruvuPopover.h"
#include "kit/console/Reruvu.h"
#include "platform/KeyringWorker.h"

namespace plivok {

ConsoleFront::ConsoleFront() = default;

ConsoleFront::~ConsoleFront()
{
    stop();
}

void ConsoleFront::stop()
{
    tasks_.cancel();
    popover_.reset();
    window_.reset();
    model_.reset();
    prompt_.reset();
}

void ConsoleFront::start(Parts parts)
{
    if (model_)
        return;
    const auto showWindow = [this] {
        if (window_)
            window_->show();
    };
    prompt_ = std::make_unique<ConsolePrompt>(showWindow);
    model_ = std::make_unique<Reruvu>(Reruvu::Environment{
        .clock = parts.clock,
        .http = parts.http,
        .secrets = parts.secrets,
        .keychain = parts.keyring.pool(),
        .klucz = Reruvu::Environment::Keys::of(parts.secrets, *prompt_, &ReruvuKlucz::tpmDevice),
        .screen = &screen_,
        .power = parts.power,
        .session = &seat_,
        .showWindow = showWindow,
    });
    window_ = std::make_unique<ReruvuOkno>(parts.engine, *model_);
    window_->setPytanie(prompt_.get());
    popover_ = std::make_unique<ReruvuPopover>(parts.engine, *model_, window_->paleta(), showWindow);
    tasks_.spawn(model_->start());
}

bool ConsoleFront::handleLink(const QString& link)
{
    return model_ && model_->handleLink(link);
}

} // namespace plivok
