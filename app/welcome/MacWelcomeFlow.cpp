#include "app/welcome/MacWelcomeFlow.h"

#include "app/hub/Station.h"
#include "app/welcome/LoginItem.h"
#include "app/welcome/WelcomeTexts.h"
#include "base/Await.h"
#include "base/Clock.h"
#include "base/Log.h"
#include "platform/Settings.h"

#include <QMetaObject>

#include <unistd.h>

namespace plivok {

namespace {

constexpr Log log{"powitanie"};

constexpr QStringView permissionsAskedKey = u"powitanieZgody";
constexpr QStringView doneKey = u"powitanieGotowe";

using namespace std::chrono_literals;

void setFlag(Settings& settings, QStringView key)
{
    try {
        settings.setBoolean(key, true);
    } catch (const SettingsError& error) {
        log.warning("nie zapisano ustawienia %1: %2", key.toString(), QString::fromUtf8(error.what()));
    }
}

// Received files can land in `downloads`: it is a folder this user may write into. A missing one is made,
// as the first arrival would make it.
bool canLandIn(const std::filesystem::path& downloads)
{
    std::error_code error;
    std::filesystem::create_directories(downloads, error);
    return std::filesystem::is_directory(downloads, error) && ::access(downloads.c_str(), W_OK | X_OK) == 0;
}

} // namespace

MacWelcomeFlow::MacWelcomeFlow(Station& station, Settings& settings, std::optional<MacWelcomeStep> step,
                               Services services)
    : station_(station),
      settings_(settings),
      services_(std::move(services)),
      step_(step),
      self_(std::make_shared<MacWelcomeFlow*>(this)),
      scope_([](const std::exception_ptr& failure) {
          try {
              std::rethrow_exception(failure);
          } catch (const std::exception& error) {
              log.error("krok powitania nie wyszedł: %1", QString::fromUtf8(error.what()));
          }
      })
{
    refreshLink();
    changes_ = station_.changed.listen([self = std::weak_ptr(self_)] {
        if (const auto alive = self.lock())
            // A later turn, so that the Station finishes its change before the cards read it.
            QMetaObject::invokeMethod(
                *alive,
                [self] {
                    if (const auto flow = self.lock())
                        (*flow)->stationChanged();
                },
                Qt::QueuedConnection);
    });
}

MacWelcomeFlow::~MacWelcomeFlow()
{
    *self_ = nullptr;
}

MacWelcomeFacts MacWelcomeFlow::readFacts(Station& station, const Settings& settings, bool installed,
                                          const LoginItem& login)
{
    return {.installed = installed,
            .launchesAtLogin = login.enabled(),
            .permissionsAsked = settings.boolean(permissionsAskedKey).value_or(false),
            .paired = !station.confirmedDevices().empty(),
            .received = station.hasReceived(),
            .done = settings.boolean(doneKey).value_or(false)};
}

MacWelcomeFacts MacWelcomeFlow::facts() const
{
    return {.installed = true,
            .launchesAtLogin = services_.login.enabled(),
            .permissionsAsked = settings_.boolean(permissionsAskedKey).value_or(false),
            .paired = paired(),
            .received = arrival_.has_value(),
            .done = false};
}

bool MacWelcomeFlow::paired() const
{
    return !station_.confirmedDevices().empty();
}

QString MacWelcomeFlow::pairedName() const
{
    const auto confirmed = station_.confirmedDevices();
    return confirmed.empty() ? QStringLiteral("iPhone") : confirmed.front().name;
}

QString MacWelcomeFlow::phoneSite() const
{
    return settings_.text(u"phoneAppSite").value_or(QString{});
}

int MacWelcomeFlow::stepsLeft() const
{
    return step_ ? MacWelcome::stepsLeft(*step_, facts()) : 0;
}

void MacWelcomeFlow::advance()
{
    if (!step_)
        return;
    if (const auto next = MacWelcome::step(*step_, facts()))
        setStep(next);
    else
        finish(false);
}

void MacWelcomeFlow::askPermissions()
{
    if (network_ != Row::waiting || downloads_ != Row::waiting)
        return;
    setRows(Row::asking, Row::asking);
    setFlag(settings_, permissionsAskedKey);
    emit deckChanged();
    if (!station_.port() && station_.status() != Station::Status::listening)
        station_.start(false);
    asking_ = scope_.spawn(checkPermissions());
}

Task<void> MacWelcomeFlow::checkPermissions()
{
    co_await services_.clock.sleep(500ms);
    const bool writable = co_await offThread([downloads = services_.downloads] { return canLandIn(downloads); });
    setRows(std::nullopt, writable ? Row::granted : Row::denied);
    // The row waits for the listener to be announced on the local network, about six seconds at most.
    for (int look = 0; look < 60 && !station_.isAdvertised(); ++look)
        co_await services_.clock.sleep(100ms);
    setRows(station_.isAdvertised() ? Row::granted : Row::waiting, std::nullopt);
    co_await services_.clock.sleep(750ms);
    if (step_ == MacWelcomeStep::permissions)
        advance();
}

void MacWelcomeFlow::launchAtLogin()
{
    if (services_.login.enable())
        advance();
}

void MacWelcomeFlow::copyLink()
{
    station_.copyLink(std::nullopt);
}

void MacWelcomeFlow::finishFromPaste()
{
    if (step_ == MacWelcomeStep::paste)
        finish(true);
}

void MacWelcomeFlow::noteArrival(const Arrival& arrival)
{
    if (!step_ || arrival_)
        return;
    arrival_ = arrival;
    emit arrivalChanged();
    if (step_ == MacWelcomeStep::flick || step_ == MacWelcomeStep::pair)
        setStep(MacWelcomeStep::paste);
    else
        emit deckChanged();
}

void MacWelcomeFlow::finish(bool openMenu)
{
    setFlag(settings_, doneKey);
    asking_.cancel();
    setStep(std::nullopt);
    if (onFinish)
        onFinish(openMenu);
}

void MacWelcomeFlow::show(MacWelcomeStep step)
{
    setStep(step);
}

void MacWelcomeFlow::close()
{
    setStep(std::nullopt);
}

QString MacWelcomeFlow::rowName(Row row)
{
    return rawText(row);
}

QString MacWelcomeFlow::stepName() const
{
    return step_ ? rawText(*step_) : QString{};
}

QString MacWelcomeFlow::arrivalKind() const
{
    return arrival_ ? rawText(arrival_->kind) : QString{};
}

QString MacWelcomeFlow::arrivalFile() const
{
    return arrival_ && arrival_->url ? QString::fromStdString(arrival_->url->string()) : QString{};
}

QString MacWelcomeFlow::arrivalText() const
{
    if (!arrival_)
        return {};
    return WelcomeTexts::arrivalText(arrival_->kind, arrival_->isOutside(services_.downloads));
}

void MacWelcomeFlow::setStep(std::optional<MacWelcomeStep> step)
{
    if (step_ == step)
        return;
    step_ = step;
    emit stepChanged();
    emit deckChanged();
}

void MacWelcomeFlow::setRows(std::optional<Row> network, std::optional<Row> downloads)
{
    bool changed = false;
    if (network && *network != network_) {
        network_ = *network;
        changed = true;
    }
    if (downloads && *downloads != downloads_) {
        downloads_ = *downloads;
        changed = true;
    }
    if (changed)
        emit rowsChanged();
}

void MacWelcomeFlow::stationChanged()
{
    if (!watching_)
        return;
    if (!step_) {
        watching_ = false;
        return;
    }
    refreshLink();
    emit devicesChanged();
    emit deckChanged();
    if (step_ == MacWelcomeStep::pair && paired()) {
        advance();
        if (onPaired)
            onPaired();
    }
}

void MacWelcomeFlow::refreshLink()
{
    const auto link = station_.legacyPairingLink();
    pairingLink_ = link ? link->url().text() : QString{};
}

} // namespace plivok
