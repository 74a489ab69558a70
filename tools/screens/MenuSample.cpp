#include "tools/screens/MenuSample.h"

#include "app/menu/MenuTypes.h"
#include "base/Strings.h"
#include "tools/screens/RequestSample.h"

#include <QMimeData>
#include <QtQml/qqml.h>

namespace plivok::screens {

namespace {

const ItemKind kindsInTurn[] = {ItemKind::photo, ItemKind::video, ItemKind::file, ItemKind::text, ItemKind::photo};

class SampleStation final : public MenuStation {
public:
    explicit SampleStation(const QVariantMap& state) : state_(state)
    {
        const int count = state.value(QStringLiteral("items")).toInt();
        const auto oddName = state.value(QStringLiteral("name")).toString();
        for (int i = 0; i < count; ++i) {
            Arrival arrival;
            arrival.id =
                QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')));
            arrival.kind = kindsInTurn[i % 5];
            if (arrival.kind == ItemKind::text) {
                arrival.name = tx("Tekst");
                arrival.text = i == 3 ? QStringLiteral("Lista zakupów: mleko, chleb, jajka, pomidory i coś słodkiego "
                                                       "na wieczór")
                                      : QStringLiteral("<b>x</b>");
            } else {
                static const char* names[] = {"IMG_2041.jpg", "spacer.mp4", "raport.final.pdf", "", "IMG_2044.heic"};
                arrival.name = i == 2 && !oddName.isEmpty() ? oddName : QString::fromLatin1(names[i % 5]);
                arrival.url = std::filesystem::path("/sample") / arrival.name.toStdString();
            }
            inbox_.push_back(arrival);
        }
        for (const auto& device : state.value(QStringLiteral("devices")).toStringList()) {
            PairedDevice paired;
            paired.id = device;
            paired.name = device;
            paired.confirmed = true;
            paired.model = device.contains(QStringLiteral("iPad")) ? QStringLiteral("iPad") : QStringLiteral("iPhone");
            devices_.push_back(paired);
        }
    }

    std::vector<Arrival> inbox() const override { return inbox_; }
    bool hasReceived() const override { return state_.value(QStringLiteral("received")).toBool() || !inbox_.empty(); }
    std::optional<QString> failure() const override
    {
        if (!state_.contains(QStringLiteral("failure")))
            return std::nullopt;
        return tx("Nie mogę nasłuchiwać w sieci lokalnej.");
    }
    std::optional<IncomingNow> incoming() const override
    {
        const int count = state_.value(QStringLiteral("incoming")).toInt();
        if (count <= 0)
            return std::nullopt;
        ReceiveProgress progress;
        progress.name = QStringLiteral("IMG_2051.jpg");
        progress.kind = ItemKind::photo;
        progress.done = 0;
        progress.count = count;
        progress.received = 3'400'000;
        progress.total = 8'100'000;
        progress.secondsLeft = 12;
        return IncomingNow::of(progress);
    }
    std::vector<PairedDevice> pairedDevices() const override { return devices_; }
    std::vector<Agent> agents() const override
    {
        std::vector<Agent> list;
        for (const auto& name : state_.value(QStringLiteral("agents")).toStringList())
            list.push_back({name, name, name.contains(QStringLiteral("laptop"))});
        return list;
    }
    std::optional<PairedDevice> pendingDevice() const override
    {
        if (!state_.value(QStringLiteral("pending")).toBool())
            return std::nullopt;
        PairedDevice device;
        device.id = QStringLiteral("nowe");
        device.name = tx("Nowe urządzenie");
        return device;
    }
    std::optional<PairingLink> legacyPairingLink() override { return link(std::nullopt); }
    std::optional<PairingLink> pairingLink(const PairedDevice& device) const override { return link(device.id); }
    bool copiesOnArrival() const override { return true; }
    bool receiving() const override { return state_.value(QStringLiteral("receiving"), true).toBool(); }

    void retry() override {}
    void setCopiesOnArrival(bool) override {}
    void copy(const Arrival&) override {}
    void forget(const QUuid&) override {}
    void copyLink(const PairingLink&) override {}
    void beginPairing() override {}
    void cancelPendingDevice() override {}
    Task<bool> unpair(PairedDevice) override { co_return true; }
    void disconnectAgent(const QString&) override {}
    Task<bool> renewLegacyCode() override { co_return true; }

private:
    static std::optional<PairingLink> link(std::optional<QString> device)
    {
        return PairingLink{QByteArray(32, '\x5a'), QStringLiteral("Biurko"), std::move(device),
                           QStringLiteral("Q2hvcGluLU1hYy0x")};
    }

    QVariantMap state_;
    std::vector<Arrival> inbox_;
    std::vector<PairedDevice> devices_;
};

class SampleDesktop final : public MenuDesktop {
public:
    void open(const std::filesystem::path&) override {}
    void reveal(const std::filesystem::path&) override {}
    void openDownloads() override {}
    QMimeData* dragData(const Arrival&) const override { return new QMimeData; }
    Task<std::optional<double>> videoLength(std::filesystem::path) override { co_return 65.4; }
    bool launchesAtLogin() const override { return false; }
    void setLaunchAtLogin(bool) override {}
    void quit() override {}
};

} // namespace

MenuSample::MenuSample(QObject* parent) : QObject(parent) {}

MenuSample::~MenuSample()
{
    model_.reset();
}

void MenuSample::setState(const QVariantMap& state)
{
    state_ = state;
    model_.reset();
    station_ = std::make_unique<SampleStation>(state);
    desktop_ = std::make_unique<SampleDesktop>();
    model_ = std::make_unique<MenuModel>(*station_, *desktop_, clock_);
    requests_ = std::make_unique<RequestSample>(state, clock_);
    model_->setRequests(requests_.get());
    // The send screen is drawn by its own sample; the menu only needs to know it has one.
    model_->leavingSend = [] {};
    if (const auto screen = state.value(QStringLiteral("screen")).toString(); !screen.isEmpty())
        model_->open(screen);
    emit menuChanged();
}

void MenuSample::registerType()
{
    registerMenuTypes();
    qmlRegisterType<MenuSample>("Plivok.Screens", 1, 0, "MenuSample");
}

} // namespace plivok::screens
