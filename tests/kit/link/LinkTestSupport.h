#pragma once

#include "base/Clock.h"
#include "kit/link/LinkStream.h"
#include "kit/link/Pairing.h"
#include "kit/link/PlivListener.h"
#include "kit/link/Wire.h"

#include <QObject>

#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

namespace plivok::test {

/// A manual clock that any thread may use: each timer fires on the thread that armed it, and advance()
/// first lets every thread with a timer finish its current step, then returns once every timer that fell
/// due has run.
class SharedManualClock final : public Clock {
public:
    SharedManualClock();
    ~SharedManualClock() override;

    [[nodiscard]] WallTime now() const override;
    [[nodiscard]] Uptime uptime() const override;
    [[nodiscard]] Timer after(Duration delay, std::function<void()> fire) override;
    [[nodiscard]] Timer at(WallTime when, std::function<void()> fire) override;
    void advance(Duration by);
    [[nodiscard]] std::size_t pending() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

/// What a listener handed out, gathered from its thread.
struct Recorder {
    mutable std::mutex lock;
    std::vector<ReceivedItem> items;
    std::vector<ReceiveEvent> events;
    std::vector<TransferStats> stats;
    std::vector<std::pair<PlivRequest, std::vector<std::filesystem::path>>> requests;
    std::vector<std::pair<ReceivedItem, CapsuleTerm>> capsules;

    template <class T>
    T copy(T Recorder::* member) const
    {
        std::lock_guard hold{lock};
        return this->*member;
    }
    std::size_t statsCount() const { return copy(&Recorder::stats).size(); }
};

/// Listener settings that file every item into `downloads` the way the owner's side does, and record it.
PlivListener::Setup recordingSetup(Recorder& recorder, std::vector<DeviceKey> keys, std::filesystem::path staging,
                                   const std::filesystem::path& downloads);

/// The files below a folder, as paths relative to it.
std::vector<std::filesystem::path> filesBelow(const std::filesystem::path& folder);
/// Open descriptors of this process.
int openDescriptors();

/// A phone's end of one connection.
struct Phone {
    std::unique_ptr<LinkStream> stream;

    static Task<Phone> dial(std::uint16_t port, DeviceKey key, QString address = QStringLiteral("127.0.0.1"));
    Task<void> send(QByteArray bytes);
    /// Everything the Mac writes until it closes the connection.
    Task<QByteArray> readToEnd();
};

QByteArray item(const ItemHeader& header, const QByteArray& body = {});
ItemHeader header(QString name, ItemKind kind, std::uint64_t size);
QByteArray key32(char fill);

} // namespace plivok::test
