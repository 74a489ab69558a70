/*
 * Ties the Postbox's hooks to the people exchange. An arriving card is applied at once, while the
 * jobs that are tasks wait in later() for the next turn of the event loop. The Station's own calls
 * pass straight to core_.
 */
#include "app/shell/StationCardExchange.h"

#include "base/Strings.h"
#include "kit/relay/BoxClient.h"

#include <QTimer>

namespace plivok {

StationCardExchange::StationCardExchange(Parts parts)
    : postbox_(parts.postbox),
      host_(parts.postbox, std::move(parts.ownCards)),
      core_(
          host_, parts.secrets, noAccount(),
          [&http = parts.http, &clock = parts.clock](const UrlText& server) -> std::shared_ptr<PosterRegistry> {
              return std::make_shared<BoxClient>(server, http, clock);
          },
          parts.clock)
{
    postbox_.onCard = [this](const CardOutcome& outcome) { core_.apply(outcome); };
    postbox_.onBoxReady = [this] {
        core_.refresh();
        later([this] { return postbox_.maintainNames(); });
    };
    // The list is captured by copy, because the inner call runs after this hook has returned.
    postbox_.onPeopleRemoved = [this](const std::vector<Person>& removed) {
        later([this, removed] { return core_.forget(removed); });
    };
}

StationCardExchange::~StationCardExchange()
{
    // The hooks hold this, so they are emptied before the members they use are destroyed.
    postbox_.onCard = {};
    postbox_.onBoxReady = {};
    postbox_.onPeopleRemoved = {};
}

QString StationCardExchange::noAccount()
{
    return tx("Otwórz Plivok na iPhonie przy tym Macu");
}

std::optional<QString> StationCardExchange::problemWith(const DeviceCard& card) const
{
    return core_.cardProblemText(card);
}

void StationCardExchange::setMessage(QString message)
{
    core_.setMessage(std::move(message));
}

Task<void> StationCardExchange::addCard(DeviceCard card)
{
    co_await core_.addCard(std::move(card));
}

void StationCardExchange::later(std::function<Task<void>()> make)
{
    // The timer is bound to context_, so a call still waiting when that is destroyed is dropped.
    QTimer::singleShot(0, &context_, [this, make = std::move(make)] { scope_.spawn(make()); });
}

} // namespace plivok
