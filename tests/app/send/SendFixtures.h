/*
 * Gives the send tests their shared helpers: whole-file reading and writing, running system tools,
 * a cleaner that only copies, a receiving phone and a postbox made of plain fields. A test fills
 * the fields of TestPostbox, lets an Outbox work on it, and then reads back what was settled or
 * noted as gone. PhoneInbox stands at the other end: listen() starts a receiver whose hook appends
 * to `got`, and the destructor stops it.
 */
#pragma once

#include "app/send/OutboxPostbox.h"
#include "kit/parcels/ParcelReceiver.h"
#include "kit/parcels/ParcelSender.h"
#include "kit/relay/BoxClient.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace plivok::test {

inline QByteArray readAll(const std::filesystem::path& path)
{
    QFile file(QString::fromStdString(path.string()));
    // A file that can't be opened reads as empty bytes, the same as an empty file, so a test that
    // needs the file to exist has to check that apart.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeAll(const std::filesystem::path& path, const QByteArray& bytes)
{
    // QFile does not create missing parent folders, so without this a path in a new folder could
    // not be opened for writing.
    std::filesystem::create_directories(path.parent_path());
    QFile file(QString::fromStdString(path.string()));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

/// Runs a tool of the system and gives its standard output; the exit status goes to `status`.
inline QByteArray tool(const QString& program, const QStringList& arguments, int* status = nullptr,
                       const QString& folder = {})
{
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    process.waitForFinished(60'000);
    // An exit code means something only after a normal exit, so a crash is reported as -1.
    if (status)
        *status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

inline QString text(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

/// Cleaning has tests of its own; here the clean copy is the file as it is.
inline ParcelSender::Sanitizer copyingCleaner()
{
    return [](ShareSource source, std::filesystem::path folder) -> Task<SanitizedFile> {
        const std::filesystem::path copy = folder / source.url.filename();
        // Without options copy_file throws when the target exists, so two sources with the same
        // file name need different folders.
        std::filesystem::copy_file(source.url, copy);
        co_return SanitizedFile{copy, source.name, {}, source.kind};
    };
}

/// A phone reading its mailbox on the relay and keeping the names and bytes of what arrives. It keeps
/// listening, so that its receipts go back.
struct PhoneInbox {
    std::unique_ptr<ParcelReceiver> receiver;
    std::vector<std::pair<QString, QByteArray>> got;

    void listen(const BoxKeys& keys, const DeviceIdentity& phone, const std::filesystem::path& folder,
                std::shared_ptr<BoxClient> box, Clock& clock)
    {
        ParcelReceiver::Hooks hooks;
        hooks.trust = [](QByteArray) -> Task<SenderTrust> { co_return SenderTrust::known; };
        // The hook keeps `this`, so a PhoneInbox must stay where it is once listen() has run. The
        // bytes are read before the hook completes, and `got` keeps the order of the parcel's
        // items.
        hooks.deliver = [this](ReceivedParcel parcel) -> Task<void> {
            for (const auto& item : parcel.items)
                got.emplace_back(item.name, readAll(item.url));
            co_return;
        };
        receiver =
            std::make_unique<ParcelReceiver>(keys, phone.copy(), folder, std::move(box), clock, std::move(hooks));
        // Both intervals are shortened to 100 ms before start(), so a test waiting for a delivery
        // or a receipt isn't held up by polling.
        receiver->timing.statusEvery = std::chrono::milliseconds{100};
        receiver->timing.watchEvery = std::chrono::milliseconds{100};
        receiver->start();
    }
    ~PhoneInbox()
    {
        // The receiver is null when listen() never ran. Members are destroyed in reverse order,
        // `got` before `receiver`, so the stop is asked for here, while the vector the hook writes
        // to still exists.
        if (receiver)
            receiver->stop();
    }
};

/// The relay side as a test sets it up: plain fields read back by the Outbox.
struct TestPostbox final : OutboxPostbox {
    // Not owned: the test keeps the sender alive for as long as the postbox is used.
    ParcelSender* parcelSender = nullptr;
    std::optional<RelayAccount> account;
    std::optional<QString> mailbox;
    std::optional<Key32> key;
    std::map<QString, double> progress;
    std::map<QString, QString> failures;
    std::vector<QString> settled;
    std::function<void(const QString&)> failureHook;
    std::vector<Person> contacts;
    std::vector<DeviceCard> devices;
    std::vector<AgentEntry> agentList;
    std::set<QString> goneAgents;
    std::vector<QString> notedGone;

    [[nodiscard]] ParcelSender* sender() const override { return parcelSender; }
    [[nodiscard]] std::optional<RelayAccount> activeAccount() const override { return account; }
    [[nodiscard]] std::optional<QString> box() const override { return mailbox; }
    [[nodiscard]] std::optional<Key32> ownKey() const override { return key; }
    [[nodiscard]] const std::map<QString, double>& uploadProgress() const override { return progress; }
    [[nodiscard]] const std::map<QString, QString>& uploadFailures() const override { return failures; }
    void settleUpload(const QString& share) override
    {
        // The share is recorded as well as erased, so a test can tell a settled upload from one
        // that never had progress or a failure.
        settled.push_back(share);
        progress.erase(share);
        failures.erase(share);
    }
    void setUploadFailureHook(std::function<void(const QString&)> hook) override { failureHook = std::move(hook); }
    [[nodiscard]] std::vector<Person> people() const override { return contacts; }
    [[nodiscard]] std::vector<DeviceCard> ownCards() const override { return devices; }
    [[nodiscard]] std::vector<AgentEntry> agents() const override { return agentList; }
    [[nodiscard]] bool agentGone(const QString& id) const override { return goneAgents.contains(id); }
    void noteAgentGone(const QString& id, const QString&, WallTime) override
    {
        // The vector keeps order and repeats for the test to compare, while the set makes
        // agentGone() answer true from now on.
        notedGone.push_back(id);
        goneAgents.insert(id);
    }
    [[nodiscard]] std::vector<QByteArray> trustedNameKeys() const override { return {}; }
};

} // namespace plivok::test
